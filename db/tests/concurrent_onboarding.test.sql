-- Two onboarding submits of the same account at once (a double click, two windows) must leave one
-- organization. Two real sessions are needed, so they are opened with dblink; what they commit is
-- removed at the end.
begin;
set local search_path = tap, public;
select plan(5);

create schema concurrency_probe;
create extension dblink schema concurrency_probe;
set local search_path = tap, public, concurrency_probe;

select dblink_connect('first', format('host=%s port=%s dbname=%s user=%s',
    split_part(current_setting('unix_socket_directories'), ',', 1), current_setting('port'),
    current_database(), current_user));
select dblink_connect('second', format('host=%s port=%s dbname=%s user=%s',
    split_part(current_setting('unix_socket_directories'), ',', 1), current_setting('port'),
    current_database(), current_user));

-- Committed by the helper sessions, so both of them see the account.
create function pg_temp.forget_account() returns text language sql as $$
    select dblink_exec('first', $cleanup$
        update public.organizations set owner_user_id = null
        where id in (select organization_id from public.profiles
                     where auth_user_id = 'c0c0a000-0000-4000-8000-000000000001');
        delete from public.organizations
        where id in (select organization_id from public.profiles
                     where auth_user_id = 'c0c0a000-0000-4000-8000-000000000001');
        delete from auth.users where id = 'c0c0a000-0000-4000-8000-000000000001';
    $cleanup$);
$$;
select pg_temp.forget_account();
select dblink_exec('first', $$insert into auth.users (id, email)
                              values ('c0c0a000-0000-4000-8000-000000000001', 'dupla@concurrency.test')$$);

-- The first submit runs and has not committed yet.
select dblink_exec('first', 'begin');
select * from dblink('first', $$
    select set_config('role', 'authenticated', true),
           set_config('request.jwt.claims',
                      '{"sub": "c0c0a000-0000-4000-8000-000000000001", "role": "authenticated"}', true)
$$) as t (role text, claims text);
select * from dblink('first', $$select create_own_organization('Loja Dupla', 'Dora')$$) as t (result text);

-- The second submit arrives meanwhile.
select * from dblink('second', $$
    select set_config('role', 'authenticated', false),
           set_config('request.jwt.claims',
                      '{"sub": "c0c0a000-0000-4000-8000-000000000001", "role": "authenticated"}', false)
$$) as t (role text, claims text);
select dblink_send_query('second', $$select create_own_organization('Loja Dupla', 'Dora')$$);
select pg_sleep(0.3);
select is(dblink_is_busy('second'), 1, 'a second concurrent call waits for the first');

select dblink_exec('first', 'commit');
select lives_ok($$select * from dblink_get_result('second') as t (result text)$$,
    'once the first commits, the second succeeds');
select is((select count(*)::int from organizations o join profiles p on p.organization_id = o.id
           where p.auth_user_id = 'c0c0a000-0000-4000-8000-000000000001'), 1,
    'two concurrent calls leave one organization');
select is((select count(*)::int from organizations where name = 'Loja Dupla'), 1,
    'and no organization without its owner');
select is((select count(*)::int from profiles where auth_user_id = 'c0c0a000-0000-4000-8000-000000000001'), 1,
    'and one profile');

select pg_temp.forget_account();
select dblink_disconnect('first');
select dblink_disconnect('second');

select * from finish();
rollback;
