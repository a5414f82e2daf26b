-- The storage schema a hosted project provides: buckets, the metadata of stored objects (their
-- bytes live in the server's storage directory, one file per version) and the helpers that
-- policies call. Applied only when the server runs on its own PostgreSQL.

create table storage.buckets (
    id text primary key,
    name text not null,
    owner uuid,
    owner_id text,
    public boolean default false,
    avif_autodetection boolean default false,
    file_size_limit bigint check (file_size_limit is null or file_size_limit > 0),
    allowed_mime_types text[],
    created_at timestamptz default now(),
    updated_at timestamptz default now()
);
create unique index bname on storage.buckets (name);

-- `owner` is the uploader's user id as the token said; it is deliberately not a foreign key to
-- auth.users, so objects outlive their uploader's account as they do on a hosted project.
-- `version` names the file holding the current bytes; an overwrite writes a new version.
create table storage.objects (
    id uuid primary key default gen_random_uuid(),
    bucket_id text references storage.buckets (id),
    name text,
    owner uuid,
    owner_id text,
    created_at timestamptz default now(),
    updated_at timestamptz default now(),
    last_accessed_at timestamptz default now(),
    metadata jsonb,
    path_tokens text[] generated always as (string_to_array(name, '/')) stored,
    version text,
    user_metadata jsonb
);
-- One object per name in a bucket: the arbiter of "already exists" and of overwrites.
create unique index bucketid_objname on storage.objects (bucket_id, name);
create index name_prefix_search on storage.objects (name text_pattern_ops);

-- Row-level security decides every read and write a caller makes; with no policy, nothing is
-- allowed. The application's migrations add the policies of their buckets.
alter table storage.buckets enable row level security;
alter table storage.objects enable row level security;
grant select, insert, update, delete on storage.buckets, storage.objects to anon, authenticated, service_role;

-- Helpers for policies on object names: 'org/customers/a.png' has the folders {org,customers},
-- the file name 'a.png' and the extension 'png'.
create or replace function storage.foldername(name text) returns text[]
    language sql immutable
as $$
    select coalesce(parts[1:array_length(parts, 1) - 1], '{}')
    from (select string_to_array(name, '/') as parts) p
$$;

create or replace function storage.filename(name text) returns text
    language sql immutable
as $$
    select parts[array_length(parts, 1)]
    from (select string_to_array(name, '/') as parts) p
$$;

-- The text after the file name's last dot; '' when the file name has none.
create or replace function storage.extension(name text) returns text
    language sql immutable
as $$
    select case when strpos(file, '.') > 0 then reverse(split_part(reverse(file), '.', 1)) else '' end
    from (select storage.filename(name) as file) f
$$;

grant execute on function storage.foldername(text), storage.filename(text), storage.extension(text)
    to anon, authenticated, service_role;
