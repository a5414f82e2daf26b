-- Members working on the same product at once wait for each other instead of deadlocking, and an
-- exit is reversed once however many try. Real sessions are needed, so they are opened with
-- dblink; they work in an organization of their own, removed at the end.
begin;
set local search_path = tap, public;
select plan(15);

create schema stock_concurrency_probe;
create extension dblink schema stock_concurrency_probe;
set local search_path = tap, public, stock_concurrency_probe;

select dblink_connect(c, format('host=%s port=%s dbname=%s user=%s',
    split_part(current_setting('unix_socket_directories'), ',', 1), current_setting('port'),
    current_database(), current_user))
from unnest(array['admin', 'first', 'second']) c;

create function pg_temp.forget_store() returns text language sql as $$
    select dblink_exec('admin', $cleanup$
        update public.organizations set owner_user_id = null
        where id in (select organization_id from public.profiles
                     where auth_user_id = 'c0c0b000-0000-4000-8000-000000000001');
        delete from public.organizations
        where id in (select organization_id from public.profiles
                     where auth_user_id = 'c0c0b000-0000-4000-8000-000000000001');
        delete from auth.users where id = 'c0c0b000-0000-4000-8000-000000000001';
    $cleanup$);
$$;
select pg_temp.forget_store();
select dblink_exec('admin', $$insert into auth.users (id, email)
                              values ('c0c0b000-0000-4000-8000-000000000001', 'dora@stock-concurrency.test')$$);
-- Both working sessions act as Dora, the owner, for their whole life.
select t.* from unnest(array['first', 'second']) c
cross join lateral dblink(c, $$
    select set_config('role', 'authenticated', false),
           set_config('request.jwt.claims',
                      '{"sub": "c0c0b000-0000-4000-8000-000000000001", "role": "authenticated"}', false)
$$) as t (role text, claims text);
-- A call through the first session, in its own transaction unless one is open.
create function pg_temp.run(p_call text) returns text language sql as $$
    select r from dblink('first', p_call) as t (r text);
$$;
select pg_temp.run($$select create_own_organization('Loja Concorrente', 'Dora')$$);
select dblink_exec('first', $$insert into public.withdrawal_sectors (name, organization_id)
                              select 'Uso', organization_id from public.profiles
                               where auth_user_id = 'c0c0b000-0000-4000-8000-000000000001'$$);
select id as org from organizations
 where id = (select organization_id from profiles where auth_user_id = 'c0c0b000-0000-4000-8000-000000000001') \gset
select id as sector from withdrawal_sectors where organization_id = :'org' \gset
select product as product from dblink('first', $$
    select create_product('Disputado', null, null, null, '00000000-0000-4000-8000-000000000001', 0, 9, 0, null) ->> 'id'
$$) as t (product uuid) \gset

-- first runs a call inside a transaction it keeps open; second sends one that must wait for it,
-- and its result is read, then the connection drained for the next call.
create function pg_temp.hold(p_call text) returns text language sql as $$
    select dblink_exec('first', 'begin');
    select pg_temp.run(p_call);
$$;
create function pg_temp.send(p_call text) returns integer language sql as $$
    select dblink_send_query('second', 'select (' || p_call || ')::text');
$$;
create function pg_temp.second_result() returns text language sql as $$
    select r from dblink_get_result('second') as t (r text);
$$;
create function pg_temp.drain_second() returns bigint language sql as $$
    select count(*) from dblink_get_result('second', false) as t (r text);
$$;
create function pg_temp.stock() returns numeric language sql as $$
    select current_stock from public.products
     where name = 'Disputado'
       and organization_id = (select organization_id from public.profiles
                               where auth_user_id = 'c0c0b000-0000-4000-8000-000000000001');
$$;

-- Two entries of the same product.
select pg_temp.hold(format('select create_stock_entry(%L, 10, 2, null, null, null)', :'product'));
select pg_temp.send(format('select create_stock_entry(%L, 5, 4, null, null, null)', :'product'));
select pg_sleep(0.3);
select is(dblink_is_busy('second'), 1, 'a second entry of the product waits for the first');
select dblink_exec('first', 'commit');
select lives_ok('select pg_temp.second_result()', 'and then books its own');
select pg_temp.drain_second();
select is(pg_temp.stock(), 15::numeric, 'both entries count');

-- An entry and an exit of the same product.
select pg_temp.hold(format('select create_stock_entry(%L, 3, 2, null, null, null)', :'product'));
select pg_temp.send(format('select create_stock_exit(%L, 16, %L, null, null)', :'product', :'sector'));
select pg_sleep(0.3);
select is(dblink_is_busy('second'), 1, 'an exit waits for an entry of its product');
select dblink_exec('first', 'commit');
select lives_ok('select pg_temp.second_result()', 'and then takes the goods the entry brought');
select pg_temp.drain_second();
select is(pg_temp.stock(), 2::numeric, 'both count');

-- An exit waiting on the cancellation of an entry.
select entry_id as entry from dblink('first', format('select create_stock_entry(%L, 4, 1, null, null, null) ->> ''id''',
                                         :'product')) as t (entry_id uuid) \gset
select pg_temp.hold(format($$select cancel_stock_entry(%L, 'Devolvida')$$, :'entry'));
select pg_temp.send(format('select create_stock_exit(%L, 2, %L, null, null)', :'product', :'sector'));
select pg_sleep(0.3);
select is(dblink_is_busy('second'), 1, 'an exit waits for the cancellation of an entry of its product');
select dblink_exec('first', 'commit');
select lives_ok('select pg_temp.second_result()', 'and then goes out');
select pg_temp.drain_second();
select is(pg_temp.stock(), 0::numeric, 'the cancelled entry and the exit both count');

-- Two reversals of the same exit.
select pg_temp.run(format('select create_stock_entry(%L, 6, 1, null, null, null)', :'product'));
select exit_id as exit from dblink('first', format('select create_stock_exit(%L, 6, %L, null, null) ->> ''id''',
                                        :'product', :'sector')) as t (exit_id uuid) \gset
select pg_temp.hold(format($$select cancel_stock_exit(%L, 'Voltou')$$, :'exit'));
select pg_temp.send(format($$select cancel_stock_exit(%L, 'Voltou de novo')$$, :'exit'));
select pg_sleep(0.3);
select is(dblink_is_busy('second'), 1, 'a second reversal of an exit waits for the first');
select dblink_exec('first', 'commit');
select throws_ok('select pg_temp.second_result()', 'P0001', 'ERR_INVALID_STATUS',
    'and is refused once the first is committed');
select pg_temp.drain_second();
select is(pg_temp.stock(), 6::numeric, 'the goods came back once');
select is((select count(*)::int from stock_movements where reverses_movement_id = :'exit'), 1, 'with one reversal');

-- Bursts: pairs of entries of the product sent at the same instant.
create temporary table burst (round integer, outcome text) on commit drop;
do $$
declare
    v_call text := format('select create_stock_entry(%L, 1, 1, null, null, null)::text',
                          (select id from public.products where name = 'Disputado'
                              and organization_id = (select organization_id from public.profiles
                                                      where auth_user_id = 'c0c0b000-0000-4000-8000-000000000001')));
    v_conn text;
begin
    for v_round in 1 .. 20 loop
        perform dblink_send_query(c, v_call) from unnest(array['first', 'second']) c;
        foreach v_conn in array array['first', 'second'] loop
            perform * from dblink_get_result(v_conn, false) as t (r text);
            insert into burst values (v_round, dblink_error_message(v_conn));
            perform * from dblink_get_result(v_conn, false) as t (r text);
        end loop;
    end loop;
end
$$;
select is_empty($$select outcome from burst where outcome <> 'OK'$$, 'entries sent in pairs at once never deadlock');
select is(pg_temp.stock(), 46::numeric, 'and all of them count');

select pg_temp.forget_store();
select dblink_disconnect(c) from unnest(array['admin', 'first', 'second']) c;

select * from finish();
rollback;
