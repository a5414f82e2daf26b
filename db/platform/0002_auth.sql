-- The authentication service's tables, named as a hosted project names them where migrations may
-- refer to them (auth.users, auth.identities, auth.sessions, auth.refresh_tokens, auth.flow_state).
-- Only the server, as its own database user, reads and writes them; the API roles get nothing.

create table auth.users (
    instance_id uuid,
    id uuid primary key default gen_random_uuid(),
    aud varchar(255) default 'authenticated',
    role varchar(255) default 'authenticated',
    -- Always stored trimmed and in lower case, so equality is the lookup.
    email varchar(255) unique check (email = lower(btrim(email))),
    -- argon2id written by the server, or bcrypt ($2a$/$2b$) written by SQL through extensions.crypt.
    encrypted_password varchar(255),
    email_confirmed_at timestamptz,
    invited_at timestamptz,
    confirmation_sent_at timestamptz,
    recovery_sent_at timestamptz,
    last_sign_in_at timestamptz,
    raw_app_meta_data jsonb default '{"provider": "email", "providers": ["email"]}'::jsonb,
    raw_user_meta_data jsonb default '{}'::jsonb,
    is_super_admin boolean,
    created_at timestamptz default now(),
    updated_at timestamptz default now(),
    phone text unique default null,
    phone_confirmed_at timestamptz,
    confirmed_at timestamptz generated always as (least(email_confirmed_at, phone_confirmed_at)) stored,
    banned_until timestamptz,
    deleted_at timestamptz,
    is_sso_user boolean not null default false,
    is_anonymous boolean not null default false,
    -- Columns scripts written for a hosted project fill in; this server does not read them.
    confirmation_token varchar(255) default '',
    recovery_token varchar(255) default '',
    email_change_token_new varchar(255) default '',
    email_change_token_current varchar(255) default '',
    email_change varchar(255) default '',
    email_change_sent_at timestamptz,
    email_change_confirm_status smallint default 0,
    phone_change text default '',
    phone_change_token varchar(255) default '',
    phone_change_sent_at timestamptz,
    reauthentication_token varchar(255) default '',
    reauthentication_sent_at timestamptz
);

create table auth.identities (
    id uuid primary key default gen_random_uuid(),
    provider_id text not null,
    user_id uuid not null references auth.users (id) on delete cascade,
    identity_data jsonb not null,
    provider text not null,
    last_sign_in_at timestamptz,
    created_at timestamptz default now(),
    updated_at timestamptz default now(),
    email text generated always as (lower(identity_data ->> 'email')) stored,
    unique (provider_id, provider)
);
create index identities_user_id_idx on auth.identities (user_id);

-- One row per signed-in device. Deleting it ends the session: its refresh tokens go with it.
create table auth.sessions (
    id uuid primary key default gen_random_uuid(),
    user_id uuid not null references auth.users (id) on delete cascade,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    refreshed_at timestamptz,
    aal text not null default 'aal1',
    -- How the session was opened (password, otp, pkce): the access tokens' `amr`.
    amr_method text not null default 'password',
    user_agent text,
    ip inet,
    not_after timestamptz
);
create index sessions_user_id_idx on auth.sessions (user_id);

-- Refresh tokens are stored as SHA-256 digests. Rotated tokens stay (revoked) until their session
-- ends, so presenting one again is recognised as reuse.
create table auth.refresh_tokens (
    id bigint generated always as identity primary key,
    token_hash text not null unique,
    user_id uuid not null references auth.users (id) on delete cascade,
    session_id uuid not null references auth.sessions (id) on delete cascade,
    parent_id bigint,
    revoked boolean not null default false,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);
create index refresh_tokens_session_id_idx on auth.refresh_tokens (session_id);

-- PKCE: the challenge a client sent with a code request, and, once the e-mail link was opened,
-- the digest of the authorization code that may be exchanged (once) with the matching verifier.
create table auth.flow_state (
    id uuid primary key default gen_random_uuid(),
    user_id uuid not null references auth.users (id) on delete cascade,
    code_challenge text not null,
    code_challenge_method text not null check (code_challenge_method in ('s256', 'plain')),
    authentication_method text not null,
    auth_code_hash text unique,
    auth_code_issued_at timestamptz,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);
create index flow_state_user_id_idx on auth.flow_state (user_id);
create index flow_state_created_at_idx on auth.flow_state (created_at);

-- The live e-mail code of a user (a new one replaces the old). The 6 digits are stored as an HMAC
-- with a per-code salt; the e-mail link's token as a SHA-256 digest. `attempts` counts tries,
-- taken before each comparison so concurrent guesses cannot exceed the limit.
create table auth.one_time_codes (
    id uuid primary key default gen_random_uuid(),
    user_id uuid not null unique references auth.users (id) on delete cascade,
    purpose text not null check (purpose in ('signup', 'otp', 'recovery')),
    code_salt text not null,
    code_hash text not null,
    link_token_hash text not null unique,
    attempts integer not null default 0,
    -- The `data` of the request that sent the code: an account that was never confirmed takes
    -- it when this code confirms it, whatever earlier unproven requests said.
    metadata jsonb,
    flow_state_id uuid references auth.flow_state (id) on delete set null,
    created_at timestamptz not null default now(),
    expires_at timestamptz not null
);

-- When a code was last sent to an address: several server processes share the interval.
create table auth.code_requests (
    email text primary key,
    last_sent_at timestamptz not null
);

revoke all on auth.users, auth.identities, auth.sessions, auth.refresh_tokens, auth.flow_state,
    auth.one_time_codes, auth.code_requests from public, anon, authenticated, service_role;
