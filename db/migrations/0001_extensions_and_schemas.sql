-- Schemas and extensions of the application. Written with "if not exists" because a hosted
-- project already has the schema extensions and some of these extensions in it.

create schema if not exists extensions;

-- Helpers, internal tables and types. Not exposed through REST: the API roles reach only what
-- policies call, and only because they are granted one by one.
create schema if not exists app_private;
revoke all on schema app_private from public;
grant usage on schema app_private to authenticated;

-- unaccent and pg_trgm serve the accent-free search columns; pgcrypto hashes the passwords of
-- invited members (bcrypt, which a hosted authentication service also accepts).
create extension if not exists unaccent with schema extensions;
create extension if not exists pg_trgm with schema extensions;
create extension if not exists pgcrypto with schema extensions;
