-- Sales made at once by several members: none oversells, a retried request sells once even while
-- its first attempt is still running, and a sale is cancelled once however many try. Real
-- sessions are needed, so they are opened with dblink; they work in an organization of their own,
-- removed at the end.
begin;
set local search_path = tap, public;
select plan(12);

create schema sales_concurrency_probe;
create extension dblink schema sales_concurrency_probe;
set local search_path = tap, public, sales_concurrency_probe;

create temporary table seller (conn text) on commit drop;
insert into seller select 'seller' || n from generate_series(1, 8) n;

select dblink_connect(c, format('host=%s port=%s dbname=%s user=%s',
    split_part(current_setting('unix_socket_directories'), ',', 1), current_setting('port'),
    current_database(), current_user))
from (select 'admin' as c union all select conn from seller) s;

create function pg_temp.forget_store() returns text language sql as $$
    select dblink_exec('admin', $cleanup$
        update public.organizations set owner_user_id = null
        where id in (select organization_id from public.profiles
                     where auth_user_id = '5a1ec000-0000-4000-8000-000000000001');
        delete from public.organizations
        where id in (select organization_id from public.profiles
                     where auth_user_id = '5a1ec000-0000-4000-8000-000000000001');
        delete from auth.users where id = '5a1ec000-0000-4000-8000-000000000001';
    $cleanup$);
$$;
select pg_temp.forget_store();
select dblink_exec('admin', $$insert into auth.users (id, email)
                              values ('5a1ec000-0000-4000-8000-000000000001', 'lia@sales-concurrency.test')$$);
-- Every selling session acts as Lia, the owner, for its whole life.
select t.* from seller
cross join lateral dblink(conn, $$
    select set_config('role', 'authenticated', false),
           set_config('request.jwt.claims',
                      '{"sub": "5a1ec000-0000-4000-8000-000000000001", "role": "authenticated"}', false)
$$) as t (role text, claims text);
create function pg_temp.run(p_conn text, p_call text) returns text language sql as $$
    select r from dblink(p_conn, p_call) as t (r text);
$$;
select pg_temp.run('seller1', $$select create_own_organization('Loja Disputada', 'Lia')$$);
select id as org from organizations
 where id = (select organization_id from profiles where auth_user_id = '5a1ec000-0000-4000-8000-000000000001') \gset
select pg_temp.run('seller1', $$select create_product('Último lote', null, null, null,
                                    '00000000-0000-4000-8000-000000000001', 0, 9, 5, 3) ->> 'id'$$) as product \gset
select pg_temp.run('seller1', $$select create_service('Embrulho', 2, 0, null, null, null)$$) as service \gset

-- Sends a call to a session without waiting; outcome() reads it back: 'OK' or the refusal.
create function pg_temp.send(p_conn text, p_call text) returns integer language sql as $$
    select dblink_send_query(p_conn, 'select (' || p_call || ')::text');
$$;
create function pg_temp.outcome(p_conn text) returns text language plpgsql as $$
declare
    v_result text;
    v_error text;
begin
    select r into v_result from dblink_get_result(p_conn, false) as t (r text);
    v_error := dblink_error_message(p_conn);
    perform * from dblink_get_result(p_conn, false) as t (r text);
    return case when v_error = 'OK' then coalesce(v_result, 'OK') else v_error end;
end
$$;
create function pg_temp.stock() returns numeric language sql as $$
    select current_stock from public.products
     where name = 'Último lote'
       and organization_id = (select organization_id from public.profiles
                               where auth_user_id = '5a1ec000-0000-4000-8000-000000000001');
$$;

-- Eight sales of one unit against five in stock, released together: the product is held by the
-- admin session until all eight are waiting on it.
select dblink_exec('admin', 'begin');
select held from dblink('admin', format('select 1 from public.products where id = %L for update', :'product'))
    as t (held integer);
select pg_temp.send(conn, format($$create_sale('[{"product_id": "%s", "quantity": 1}]', null, 'cash', null, 0, null) ->> 'id'$$,
                                 :'product'))
from seller;
select pg_sleep(0.3);
select is((select count(*)::int from seller where dblink_is_busy(conn) = 1), 8, 'eight sales wait for the product');
select dblink_exec('admin', 'commit');
create temporary table race (conn text, outcome text) on commit drop;
insert into race select conn, pg_temp.outcome(conn) from seller;
select is((select count(*)::int from race where outcome ~ '^[0-9a-f-]{36}$'), 5, 'exactly five of them sell');
select is((select count(*)::int from race where outcome like '%ERR_INSUFFICIENT_STOCK%'), 3,
    'the other three find the stock gone');
select is(pg_temp.stock(), 0::numeric, 'the stock ends at 0, never below');
select results_eq(format($$select (select count(*)::int from sales where organization_id = %1$L),
                                  (select count(*)::int from stock_movements where organization_id = %1$L and type = 'sale'),
                                  (select sum(total) from sales where organization_id = %1$L),
                                  (select sum(amount) from financial_movements
                                    where organization_id = %1$L and origin = 'sale' and status = 'posted')$$, :'org'),
    $$values (5, 5, 45.00, 45.00)$$, 'five sales, five stock movements, and their money booked once each');

-- A retry sent while the first attempt is still open waits for it and gets its sale: on the
-- product's lock, or, for services alone, on the request id's unique index.
select pg_temp.run('seller3', format('select create_stock_entry(%L, 2, 3, null, null, null)::text', :'product'));
create temporary table retried (label text, call text) on commit drop;
insert into retried values
    ('a product sale', format($$create_sale('[{"product_id": "%s", "quantity": 1}]', null, 'pix', null, 0, null,
                                              '5a1ec000-0000-4000-8000-0000000000e1') ->> 'id'$$, :'product')),
    ('a sale of services alone', format($$create_sale('[{"service_id": "%s", "quantity": 1}]', null, 'pix', null, 0,
                                                        null, '5a1ec000-0000-4000-8000-0000000000e2') ->> 'id'$$,
                                        :'service'));
create temporary table retry_outcome (label text, busy integer, first text, second text) on commit drop;
do $$
declare
    v_retry record;
    v_first text;
    v_busy integer;
begin
    for v_retry in select * from retried order by label loop
        perform dblink_exec('seller1', 'begin');
        select r into v_first from dblink('seller1', 'select (' || v_retry.call || ')::text') as t (r text);
        perform pg_temp.send('seller2', v_retry.call);
        perform pg_sleep(0.3);
        v_busy := dblink_is_busy('seller2');
        perform dblink_exec('seller1', 'commit');
        insert into retry_outcome values (v_retry.label, v_busy, v_first, pg_temp.outcome('seller2'));
    end loop;
end
$$;
select results_eq($$select label, busy, first = second from retry_outcome order by label$$,
    $$values ('a product sale', 1, true), ('a sale of services alone', 1, true)$$,
    'a retry waits for its first attempt and returns the same sale');
select is(pg_temp.stock(), 1::numeric, 'the retried product sale took its unit once');
select is((select count(*)::int from sales where organization_id = :'org' and request_id is not null), 2,
    'each retried request is one sale');

-- Two cancellations of one sale.
select outcome as sold from race where outcome ~ '^[0-9a-f-]{36}$' order by outcome limit 1 \gset
select dblink_exec('seller1', 'begin');
select pg_temp.run('seller1', format($$select cancel_sale(%L, 'Desistiu')::text$$, :'sold'));
select pg_temp.send('seller2', format($$cancel_sale(%L, 'Desistiu também')$$, :'sold'));
select pg_sleep(0.3);
select is(dblink_is_busy('seller2'), 1, 'a second cancellation of a sale waits for the first');
select dblink_exec('seller1', 'commit');
select alike(pg_temp.outcome('seller2'), '%ERR_INVALID_STATUS%', 'and is refused once the first is committed');
select is(pg_temp.stock(), 2::numeric, 'the unit came back once');
select results_eq(format($$select (select count(*)::int from stock_movements where reference_id = %1$L
                                     and type = 'sale_reversal'),
                                  (select count(*)::int from audit_logs where entity_id = %1$L and action = 'sale_cancel')$$,
                         :'sold'),
    $$values (1, 1)$$, 'with one reversal and one audit row');

select pg_temp.forget_store();
select dblink_disconnect(c) from (select 'admin' as c union all select conn from seller) s;

select * from finish();
rollback;
