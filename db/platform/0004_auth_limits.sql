-- What the authentication service needs to bound guessing and to keep sign-ups apart.

-- A new code no longer replaces the one before it: someone else asking for a code must not kill
-- the code the owner is about to type. The service keeps the two newest live codes of a user.
alter table auth.one_time_codes drop constraint one_time_codes_user_id_key;
create index one_time_codes_user_id_idx on auth.one_time_codes (user_id, created_at);

-- The password a sign-up chose travels with the code that sign-up sent, and only that code (when
-- it is the newest) may keep it on the first confirmation: whoever reads the mailbox confirms the
-- address, not the password a stranger may have set for it.
alter table auth.one_time_codes add column password_hash text;

-- Events that count against an e-mail address over a day (codes sent, wrong codes, wrong
-- passwords), shared by every server process. Old rows are pruned as new ones arrive.
create table auth.attempts (
    id bigint generated always as identity primary key,
    email text not null,
    kind text not null check (kind in ('code_sent', 'code_failed', 'password_failed')),
    created_at timestamptz not null default now()
);
create index attempts_email_idx on auth.attempts (email, kind, created_at);
create index attempts_created_at_idx on auth.attempts (created_at);

revoke all on auth.attempts from public, anon, authenticated, service_role;
