-- Rules every migration must keep, checked over everything the migrations created (the test
-- backend lists it in tap.migrated_objects before other tests add scratch objects of their own).
begin;
set local search_path = tap, public;
select plan(4);

select is_empty(
    $$select c.relname::text from pg_class c
      where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'p')
        and not c.relrowsecurity
        and c.oid in (select oid from tap.migrated_objects)$$,
    'every table of the public schema has row-level security on');

select is_empty(
    $$select p.oid::regprocedure::text from pg_proc p
      where p.pronamespace in ('public'::regnamespace, 'app_private'::regnamespace)
        and has_function_privilege('anon', p.oid, 'execute')
        and p.oid in (select oid from tap.migrated_objects)$$,
    'no procedure or helper can be executed without a session');

select is_empty(
    $$select p.oid::regprocedure::text from pg_proc p
      where p.pronamespace in ('public'::regnamespace, 'app_private'::regnamespace)
        and p.prosecdef
        and not coalesce('search_path=""' = any (p.proconfig), false)
        and p.oid in (select oid from tap.migrated_objects)$$,
    'every security definer function runs with an empty search_path');

select is_empty(
    $$select p.oid::regprocedure::text from pg_proc p
      where p.pronamespace = 'app_private'::regnamespace
        and has_function_privilege('authenticated', p.oid, 'execute')
        and p.proname not in ('current_org_id', 'has_permission', 'search_text')$$,
    'signed-in users can execute only the helpers that policies and generated columns call');

select * from finish();
rollback;
