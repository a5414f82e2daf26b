-- Two members working on the book at once: one payable settled by two people is paid once, a
-- closing made while a payment is being booked waits for it and counts it, and a purchase
-- cancelled while its installments are extended ends cancelled, without a deadlock. Real sessions are
-- needed, so they are opened with dblink; they work in an organization of their own, removed at
-- the end.
begin;
set local search_path = tap, public;
select plan(9);

create schema financial_concurrency_probe;
create extension dblink schema financial_concurrency_probe;
set local search_path = tap, public, financial_concurrency_probe;

create temporary table payer (conn text) on commit drop;
insert into payer values ('payer1'), ('payer2');
select dblink_connect(c, format('host=%s port=%s dbname=%s user=%s',
    split_part(current_setting('unix_socket_directories'), ',', 1), current_setting('port'),
    current_database(), current_user))
from (select 'admin' as c union all select conn from payer) s;

create function pg_temp.forget_store() returns text language sql as $$
    select dblink_exec('admin', $cleanup$
        update public.organizations set owner_user_id = null
        where id in (select organization_id from public.profiles
                     where auth_user_id = 'f1c0c000-0000-4000-8000-000000000001');
        delete from public.organizations
        where id in (select organization_id from public.profiles
                     where auth_user_id = 'f1c0c000-0000-4000-8000-000000000001');
        delete from auth.users where id = 'f1c0c000-0000-4000-8000-000000000001';
    $cleanup$);
$$;
select pg_temp.forget_store();
select dblink_exec('admin', $$insert into auth.users (id, email)
                              values ('f1c0c000-0000-4000-8000-000000000001', 'iris@financial-concurrency.test')$$);
-- Both sessions act as Iris, the owner, for their whole life.
select t.* from payer
cross join lateral dblink(conn, $$
    select set_config('role', 'authenticated', false),
           set_config('request.jwt.claims',
                      '{"sub": "f1c0c000-0000-4000-8000-000000000001", "role": "authenticated"}', false)
$$) as t (role text, claims text);
create function pg_temp.run(p_conn text, p_call text) returns text language sql as $$
    select r from dblink(p_conn, p_call) as t (r text);
$$;
create function pg_temp.send(p_conn text, p_call text) returns integer language sql as $$
    select dblink_send_query(p_conn, 'select (' || p_call || ')::text');
$$;
-- 'OK' or the refusal of the call sent to the session.
create function pg_temp.outcome(p_conn text) returns text language plpgsql as $$
declare
    v_result text;
    v_error text;
begin
    select r into v_result from dblink_get_result(p_conn, false) as t (r text);
    v_error := dblink_error_message(p_conn);
    perform * from dblink_get_result(p_conn, false) as t (r text);
    return case when v_error = 'OK' then coalesce(nullif(v_result, ''), 'OK') else v_error end;
end
$$;
select pg_temp.run('payer1', $$select create_own_organization('Loja Concorrida', 'Iris')$$);
select pg_temp.run('payer1', $$select create_account_payable('Energia', 180, null, null, current_date, null) ->> 'id'$$)
    as energy \gset
select pg_temp.run('payer1', $$select create_account_payable('Água', 45, null, null, current_date, null) ->> 'id'$$)
    as water \gset

-- Two people pay the same bill: the second waits for the first and then finds it paid.
select dblink_exec('payer1', 'begin');
select pg_temp.run('payer1', format($$select set_account_payable_status(%L, 'paid', null)::text$$, :'energy'));
select pg_temp.send('payer2', format($$set_account_payable_status(%L, 'paid', null)$$, :'energy'));
select pg_sleep(0.3);
select is(dblink_is_busy('payer2'), 1, 'a second payment of one payable waits for the first');
select dblink_exec('payer1', 'commit');
select alike(pg_temp.outcome('payer2'), '%ERR_INVALID_STATUS%', 'and is refused once the first is committed');
select results_eq(format($$select (select count(*)::int from financial_movements where reference_id = %1$L),
                                  (select count(*)::int from audit_logs
                                    where entity_id = %1$L and action = 'account_payable_status')$$, :'energy'),
    $$values (1, 1)$$, 'one movement and one audit row: the bill was paid once');

-- A closing asked for while a payment is being booked waits for it, then counts it.
select dblink_exec('payer1', 'begin');
select pg_temp.run('payer1', format($$select set_account_payable_status(%L, 'paid', null)::text$$, :'water'));
select pg_temp.send('payer2', $$create_financial_closing(to_char(now() - interval '2 days', 'YYYY-MM-DD'),
                                                         to_char(now() + interval '1 day', 'YYYY-MM-DD"T23:59:59"'),
                                                         null) ->> 'total_out'$$);
select pg_sleep(0.3);
select is(dblink_is_busy('payer2'), 1, 'a closing waits for the payment being booked');
select dblink_exec('payer1', 'commit');
select is(pg_temp.outcome('payer2'), '225.00', 'and counts it with the payment made before');
-- Undoing that payment now reaches into the closed period.
select throws_like(format($$select pg_temp.run('payer1', %L)$$,
                          format($$select undo_account_status(%L, 'payable')::text$$, :'water')),
    '%ERR_PERIOD_CLOSED%', 'undoing a payment the closing counted is refused');
select is((select status from financial_movements where reference_id = :'water'), 'posted',
    'and the counted movement stays posted');

-- A purchase cancelled while its installments are being extended: the cancellation holds the
-- entry (here kept waiting on the product), the edit waits for the entry before touching the
-- series, and then finds its installment cancelled; neither is aborted as a deadlock.
select pg_temp.run('payer1', $$select create_product('Café', null, null, null, '00000000-0000-4000-8000-000000000001',
                                                     0, 20, 0, null) ->> 'id'$$) as coffee \gset
select pg_temp.run('payer1', format($$select create_stock_entry(%L, 2, 10, null, null, null, true, array[0, 30],
                                                                current_date) ->> 'id'$$, :'coffee')) as entry \gset
select id as first_installment from accounts_payable where stock_entry_id = :'entry' and series_index = 1 \gset
select dblink_exec('admin', 'begin');
select held from dblink('admin', format('select 1 from public.products where id = %L for update', :'coffee'))
    as t (held integer);
select pg_temp.send('payer2', format($$cancel_stock_entry(%L, 'Lote devolvido')$$, :'entry'));
select pg_sleep(0.3);
select pg_temp.send('payer1', format($$update_account_payable(%L, 'Café', 10, null, null, null, null, 'future', 4)
                                       ->> 'id'$$, :'first_installment'));
select pg_sleep(0.3);
select dblink_exec('admin', 'commit');
select results_eq($$select pg_temp.outcome('payer2'), pg_temp.outcome('payer1') like '%ERR_ACCOUNT_CANCELED%'$$,
    $$values ('OK', true)$$,
    'the cancellation goes through and the edit, which waited, finds the installment cancelled');
select results_eq(format($$select count(*)::int, count(*) filter (where status = 'canceled')::int
                             from accounts_payable where stock_entry_id = %L$$, :'entry'),
    $$values (2, 2)$$, 'no installment was appended to the returned purchase');

select pg_temp.forget_store();
select dblink_disconnect(c) from (select 'admin' as c union all select conn from payer) s;

select * from finish();
rollback;
