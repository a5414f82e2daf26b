-- Employees and salary configurations through their procedures, and the monthly salary payables
-- the renewal generates: one per month however often and however concurrently it runs, none for
-- the months a configuration or its employee was paused, no two configurations at once.
-- Permissions, other organizations' rows and the audit trail too. The concurrent renewals need
-- real sessions (dblink) in an organization of their own, removed at the end.
begin;
set local search_path = tap, public;
select plan(73);

insert into auth.users (id, email) values
    ('5a1a0000-0000-4000-8000-00000000000a', 'ana@salaries.test'),
    ('5a1a0000-0000-4000-8000-00000000000c', 'nina@salaries.test'),
    ('5a1a0000-0000-4000-8000-00000000000e', 'zeca@salaries.test'),
    ('5a1a0000-0000-4000-8000-00000000000b', 'bruno@salaries.test');
select tap.sign_in('5a1a0000-0000-4000-8000-00000000000b');
select create_own_organization('Loja Vizinha', 'Bruno');
select create_employee('Vizinho', null, null, null, null, null, null) as other_employee \gset
select create_salary_config(:'other_employee', 1000, '2020-01-01', null, 5, '{}') as other_config \gset
select tap.sign_in('5a1a0000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Salários', 'Ana');
reset role;
select id as org from organizations where name = 'Loja Salários' \gset
-- Nina sells but does not see salaries.
insert into organization_invitations (organization_id, email, name, permission_codes)
values (:'org', 'nina@salaries.test', 'Nina', array['register_sales', 'view_financial']);
select tap.sign_in('5a1a0000-0000-4000-8000-00000000000c');
select accept_invitation();
-- The organization's calendar, and the first days of this month and of three months ago.
select (now() at time zone 'America/Sao_Paulo')::date as today,
       date_trunc('month', (now() at time zone 'America/Sao_Paulo')::date)::date as month0,
       (date_trunc('month', (now() at time zone 'America/Sao_Paulo')::date) - interval '3 months')::date as month3
\gset

-- Employees.
select tap.sign_in('5a1a0000-0000-4000-8000-00000000000a');
create temporary table refused_employee (label text, args text, code text) on commit drop;
insert into refused_employee values
    ('a blank name', $$'  ', null, null, null, null, null, null$$, 'ERR_NAME_REQUIRED'),
    ('a name over 120 characters', format('%L, null, null, null, null, null, null', repeat('a', 121)), 'ERR_INVALID_VALUES'),
    ('notes over 500 characters', format('''Notas'', null, null, null, null, null, %L', repeat('n', 501)), 'ERR_INVALID_VALUES'),
    ('a photo of the customer folder', format('''Foto'', null, null, null, null, %L, null', :'org' || '/customers/f.jpg'),
     'ERR_INVALID_VALUES'),
    ('a photo of another organization', format('''Foto'', null, null, null, null, %L, null',
                                               gen_random_uuid() || '/employees/f.jpg'), 'ERR_INVALID_VALUES');
grant select on refused_employee to authenticated;
select throws_ok(format('select create_employee(%s)', args), 'P0001', code, 'create_employee refuses ' || label)
from refused_employee order by label;

select create_employee(' José da Silva ', '529.982.247-25', 'M-100', ' ', 'jose@loja.com', :'org' || '/employees/j.jpg', '')
    as jose \gset
select create_employee('Ana 100%', null, null, null, null, null, null) as ana100 \gset
select create_employee('Ana 1000', null, 'X9', null, null, null, null) as ana1000 \gset
select create_employee('Bia_Souza', null, null, null, null, null, null) as bia \gset
select create_employee('Carla', null, null, null, null, null, null) as carla \gset
select set_employee_status(:'carla', 'inactive');
select results_eq(
    format($$select name, document, matricula, phone, email, photo_path, notes, status
             from jsonb_populate_recordset(null::employees, list_employees_all('josé', null))$$),
    format($$values ('José da Silva', '529.982.247-25', 'M-100', null::text, 'jose@loja.com', %L, null::text, 'active')$$,
           :'org' || '/employees/j.jpg'),
    'an employee is listed as stored: trimmed, blanks as null');

create temporary table search_case (label text, search text, status text, expected text[]) on commit drop;
insert into search_case values
    ('everyone by name', null, null, array['Ana 100%', 'Ana 1000', 'Bia_Souza', 'Carla', 'José da Silva']),
    ('everyone for a blank search', '  ', null, array['Ana 100%', 'Ana 1000', 'Bia_Souza', 'Carla', 'José da Silva']),
    ('a name without its accent', 'jose', null, array['José da Silva']),
    ('a percent sign taken literally', '100%', null, array['Ana 100%']),
    ('an underscore taken literally', '_', null, array['Bia_Souza']),
    ('a registration number in another case', 'm-1', null, array['José da Silva']),
    ('a document', '982.247', null, array['José da Silva']),
    ('the inactive ones', null, 'inactive', array['Carla']),
    ('the active ones matching', 'ana', 'active', array['Ana 100%', 'Ana 1000']);
grant select on search_case to authenticated;
select is(array(select e ->> 'name' from jsonb_array_elements(list_employees_all(search, status)) e),
          expected, 'list_employees_all finds ' || label)
from search_case order by label;
select throws_ok($$select list_employees_all(null, 'deleted')$$, 'P0001', 'ERR_INVALID_STATUS',
    'a status filter other than active or inactive is refused');
select update_employee(:'ana1000', 'Ana Mil', null, 'X9', '11 98888-7777', null, null, 'Caixa');
select results_eq(format('select name, phone, notes from employees where id = %L', :'ana1000'),
    $$values ('Ana Mil', '11 98888-7777', 'Caixa')$$, 'update_employee stores the new fields');

-- Configurations: what is refused, and no two running at once for one employee.
create temporary table refused_config (label text, args text) on commit drop;
insert into refused_config values
    ('a base salary of zero', $$0, '2024-01-01', null, 5, '{}'$$),
    ('no base salary', $$null, '2024-01-01', null, 5, '{}'$$),
    ('a closing day of 0', $$1000, '2024-01-01', null, 0, '{}'$$),
    ('a closing day of 29', $$1000, '2024-01-01', null, 29, '{}'$$),
    ('an end before the start', $$1000, '2024-01-01', '2023-12-31', 5, '{}'$$),
    ('no start', $$1000, null, null, 5, '{}'$$),
    ('benefits as a list', $$1000, '2024-01-01', null, 5, '[100]'$$),
    ('a negative benefit', $$1000, '2024-01-01', null, 5, '{"vale": -1}'$$),
    ('a benefit in words', $$1000, '2024-01-01', null, 5, '{"vale": "cem"}'$$);
grant select on refused_config to authenticated;
select throws_ok(format('select create_salary_config(%L, %s)', :'bia', args), 'P0001', 'ERR_INVALID_VALUES',
                 'create_salary_config refuses ' || label)
from refused_config order by label;

select create_salary_config(:'jose', 2000, :'month3', null, 5, '{"vale": 300, "plano": 150.50}') as config_a \gset
create temporary table overlap_case (label text, start_date date, end_date date) on commit drop;
insert into overlap_case values
    ('a later configuration without an end', :'month0', null),
    ('an earlier one ending inside it', :'month3'::date - 100, :'month3'::date + 10),
    ('one starting the day it starts', :'month3', :'month3'::date + 1);
grant select on overlap_case to authenticated;
select throws_ok(format('select create_salary_config(%L, 2500, %L, %L, 5, ''{}'')', :'jose', start_date, end_date),
                 'P0001', 'ERR_INVALID_VALUES', 'a configuration overlapping a running one is refused: ' || label)
from overlap_case order by label;
select create_salary_config(:'jose', 1500, :'month3'::date - 200, :'month3'::date - 1, 10, '{}') as config_b \gset
select is((select count(*)::int from salary_configs where employee_id = :'jose'), 2,
    'a configuration ending the day before another starts is accepted');
select is((select active_since from salary_configs where id = :'config_a'), :'today'::date,
    'a new configuration runs from the day it is registered');

-- Renewals. Configuration A ran since its start three months ago; B was registered after its
-- months were over, so it owes nothing.
reset role;
update salary_configs set active_since = start_date where id = :'config_a';
select tap.sign_in('5a1a0000-0000-4000-8000-00000000000a');
select count(*)::int as due from generate_series(:'month3'::date, :'month0'::date, interval '1 month') m
 where m::date + 4 <= :'today'::date \gset
create temporary table renewal_run (n integer, created integer) on commit drop;
grant all on renewal_run to authenticated;
insert into renewal_run select n, check_salary_renewals() from generate_series(1, 3) n;
select results_eq('select created from renewal_run order by n', format('values (%s), (0), (0)', :due),
    'the first renewal generates every month due and the next ones nothing');
select results_eq(
    format($$select count(*)::int, count(distinct salary_period)::int, min(salary_period), bool_and(due_date = salary_period + 4),
                    bool_and(amount = 2450.50), bool_and(status = 'pending' and created_by is null and employee_id = %L)
             from accounts_payable where salary_config_id = %L$$, :'jose', :'config_a'),
    format($$values (%s, %s, %L::date, true, true, true)$$, :due, :due, :'month3'),
    'one payable per month from the start, due on the closing day, base plus benefits, no author');
select results_eq(
    format($$select p.description, c.system_key from accounts_payable p join financial_categories c on c.id = p.category_id
             where p.salary_config_id = %L and p.salary_period = %L$$, :'config_a', :'month3'),
    format($$values (%L, 'salaries')$$, 'Salário José da Silva ' || to_char(:'month3'::date, 'MM/YYYY')),
    'a salary payable names the employee and the month, in the salaries category');
select is((select count(*)::int from accounts_payable where salary_config_id = :'config_b'), 0,
    'a configuration registered after its months generates none of them');
select is((select generated_through from salary_configs where id = :'config_a'),
          (select max(m)::date from generate_series(:'month3'::date, :'month0'::date, interval '1 month') m
            where m::date + 4 <= :'today'::date),
          'the configuration remembers the newest month generated');

-- Pausing and resuming a configuration: the paused months are never generated.
select create_salary_config(:'bia', 1800, :'month3', null, 5, '{}') as config_d \gset
reset role;
update salary_configs set active_since = start_date, status = 'inactive', generated_through = :'month3'
 where id = :'config_d';
select tap.sign_in('5a1a0000-0000-4000-8000-00000000000a');
select check_salary_renewals();
select set_salary_config_status(:'config_d', 'active');
select check_salary_renewals();
select results_eq(
    format($$select (select active_since from salary_configs where id = %1$L),
                    (select count(*)::int from accounts_payable where salary_config_id = %1$L and salary_period < %2$L)$$,
           :'config_d', :'month0'),
    format($$values (%L::date, 0)$$, :'today'),
    'a resumed configuration runs from today and its paused months stay without payables');

-- Pausing first generates what was already due while it ran.
select create_salary_config(:'ana100', 1200, :'month3', null, 5, '{}') as config_c \gset
reset role;
update salary_configs set active_since = start_date where id = :'config_c';
select tap.sign_in('5a1a0000-0000-4000-8000-00000000000a');
select set_salary_config_status(:'config_c', 'inactive');
select results_eq(
    format($$select (select status from salary_configs where id = %1$L),
                    (select count(*)::int from accounts_payable where salary_config_id = %1$L)$$, :'config_c'),
    format('values (''inactive'', %s)', :due),
    'a paused configuration stops, after generating the months that were due while it ran');
select is(check_salary_renewals(), 0, 'and generates nothing more');

-- An employee's reactivation restarts their configurations today.
select create_salary_config(:'carla', 1300, :'month3', null, 5, '{}') as config_e \gset
reset role;
update salary_configs set active_since = start_date where id = :'config_e';
select tap.sign_in('5a1a0000-0000-4000-8000-00000000000a');
select is(check_salary_renewals(), 0, 'an inactive employee''s configuration generates nothing');
select set_employee_status(:'carla', 'active');
select check_salary_renewals();
select results_eq(
    format($$select (select active_since from salary_configs where id = %1$L),
                    (select count(*)::int from accounts_payable where salary_config_id = %1$L and salary_period < %2$L)$$,
           :'config_e', :'month0'),
    format($$values (%L::date, 0)$$, :'today'),
    'a reactivated employee''s configuration runs from today, without the months they were away');

-- Status changes against overlaps and deletions.
select set_salary_config_status(:'config_b', 'inactive');
select create_salary_config(:'jose', 1600, :'month3'::date - 50, :'month3'::date - 1, 10, '{}') as config_g \gset
select throws_ok(format('select set_salary_config_status(%L, ''active'')', :'config_b'), 'P0001', 'ERR_INVALID_VALUES',
    'resuming a configuration that overlaps a running one is refused');
select throws_ok(format('select set_salary_config_status(%L, ''paused'')', :'config_b'), 'P0001', 'ERR_INVALID_STATUS',
    'a status other than active or inactive is refused');
select delete_salary_config(:'config_g');
select results_eq(format('select status, deleted_at is not null from salary_configs where id = %L', :'config_g'),
    $$values ('inactive', true)$$, 'a deleted configuration is kept, switched off');
select throws_ok(format('select set_salary_config_status(%L, ''active'')', :'config_g'), 'P0001', 'ERR_INVALID_STATUS',
    'a deleted configuration cannot be switched on');
select throws_ok(format('select delete_salary_config(%L)', :'config_g'), 'P0001', 'ERR_NOT_FOUND',
    'a deleted configuration is not found again');
select lives_ok(format('select set_salary_config_status(%L, ''active'')', :'config_b'),
    'a deleted configuration no longer blocks another');
select is(array(select (c ->> 'id')::uuid from jsonb_array_elements(list_salary_configs(:'jose')) c),
          array[:'config_a', :'config_b']::uuid[], 'an employee''s configurations, newest start first, without deleted ones');
select is(list_salary_configs(:'jose') -> 0 -> 'employees' ->> 'name', 'José da Silva',
    'each configuration carries its employee''s name');
select is(list_salary_configs(:'jose') -> 0 -> 'base_salary', '2000.00'::jsonb, 'salaries are JSON numbers');

-- Who may do what.
select tap.sign_in('5a1a0000-0000-4000-8000-00000000000c');
create temporary table salary_call (label text, call text) on commit drop;
insert into salary_call values
    ('list_employees_all', $$list_employees_all(null, null)$$),
    ('create_employee', $$create_employee('Da Nina', null, null, null, null, null, null)$$),
    ('update_employee', format('update_employee(%L, ''Zé'', null, null, null, null, null, null)', :'jose')),
    ('set_employee_status', format('set_employee_status(%L, ''inactive'')', :'jose')),
    ('list_salary_configs', format('list_salary_configs(%L)', :'jose')),
    ('create_salary_config', format('create_salary_config(%L, 900, ''2030-01-01'', null, 5, ''{}'')', :'jose')),
    ('set_salary_config_status', format('set_salary_config_status(%L, ''inactive'')', :'config_a')),
    ('delete_salary_config', format('delete_salary_config(%L)', :'config_a'));
grant select on salary_call to authenticated;
select throws_ok('select ' || call, 'P0001', 'ERR_PERMISSION_DENIED', label || ' needs view_salary')
from salary_call order by label;
select is(check_salary_renewals(), 0, 'any member runs the renewal, which finds nothing left to do');
select tap.sign_in('5a1a0000-0000-4000-8000-00000000000e');
select is(check_salary_renewals(), 0, 'a user without a profile gets 0 instead of an error');
select tap.sign_in('5a1a0000-0000-4000-8000-00000000000a');
select throws_ok('select ' || replace(replace(call, :'jose', :'other_employee'), :'config_a', :'other_config'),
                 'P0001', 'ERR_NOT_FOUND', label || ' does not reach another organization''s rows')
from salary_call where call like '%' || :'jose' || '%' or call like '%' || :'config_a' || '%' order by label;
reset role;
select is((select count(*)::int from accounts_payable where salary_config_id = :'other_config'), 0,
    'renewals of one organization never generate another''s salaries');

-- Audit rows, salaries and documents masked.
select results_eq(
    format($$select action, count(*)::int from audit_logs
             where organization_id = %L and entity in ('employees', 'salary_configs')
             group by action order by action$$, :'org'),
    $$values ('employee_create', 5), ('employee_status', 2), ('employee_update', 1), ('salary_config_create', 6),
             ('salary_config_delete', 1), ('salary_config_status', 4)$$,
    'every successful write of an employee or a configuration left exactly one audit row');
select results_eq(
    format($$select new_values ->> 'base_salary', new_values ->> 'closing_day' from audit_logs
             where action = 'salary_config_create' and entity_id = %L$$, :'config_a'),
    $$values (U&'\2022\2022\2022\2022\2022\2022', '5')$$, 'the audit trail never holds a base salary');
select is((select new_values ->> 'document' from audit_logs where action = 'employee_create' and entity_id = :'jose'),
    U&'\2022\2022\2022\2022\2022\2022', 'nor an employee''s document');

-- Two renewals at once, in sessions of their own: the salary configuration is held until both wait.
create schema salaries_probe;
create extension dblink schema salaries_probe;
set local search_path = tap, public, salaries_probe;
select dblink_connect(c, format('host=%s port=%s dbname=%s user=%s',
    split_part(current_setting('unix_socket_directories'), ',', 1), current_setting('port'),
    current_database(), current_user))
from (values ('admin'), ('first'), ('second')) s (c);
create function pg_temp.forget_store() returns text language sql as $$
    select dblink_exec('admin', $cleanup$
        update public.organizations set owner_user_id = null
        where id in (select organization_id from public.profiles
                     where auth_user_id = '5a1a0000-0000-4000-8000-0000000000e1');
        delete from public.organizations
        where id in (select organization_id from public.profiles
                     where auth_user_id = '5a1a0000-0000-4000-8000-0000000000e1');
        delete from auth.users where id = '5a1a0000-0000-4000-8000-0000000000e1';
    $cleanup$);
$$;
select pg_temp.forget_store();
select dblink_exec('admin', $$insert into auth.users (id, email)
                              values ('5a1a0000-0000-4000-8000-0000000000e1', 'lia@salaries-concurrency.test')$$);
select t.* from (values ('first'), ('second')) s (c)
cross join lateral dblink(c, $$
    select set_config('role', 'authenticated', false),
           set_config('request.jwt.claims',
                      '{"sub": "5a1a0000-0000-4000-8000-0000000000e1", "role": "authenticated"}', false)
$$) as t (role text, claims text);
create function pg_temp.run(p_conn text, p_call text) returns text language sql as $$
    select r from dblink(p_conn, p_call) as t (r text);
$$;
select pg_temp.run('first', $$select create_own_organization('Loja Folha', 'Lia')$$);
select pg_temp.run('first', $$select create_employee('Rui', null, null, null, null, null, null)::text$$) as rui \gset
select pg_temp.run('first', format($$select create_salary_config(%L, 1000, %L, null, 5, '{"vale": 50}')::text$$,
                                   :'rui', :'month3')) as config_r \gset
select dblink_exec('admin', format('update public.salary_configs set active_since = start_date where id = %L',
                                   :'config_r'));
select dblink_exec('admin', 'begin');
select held from dblink('admin', format('select 1 from public.salary_configs where id = %L for update', :'config_r'))
    as t (held integer);
select dblink_send_query(c, 'select check_salary_renewals()::text') from (values ('first'), ('second')) s (c);
select pg_sleep(0.3);
select is((select count(*)::int from (values ('first'), ('second')) s (c) where dblink_is_busy(c) = 1), 2,
    'both renewals wait for the configuration');
select dblink_exec('admin', 'commit');
-- The result of a call sent without waiting (the empty result after it frees the connection).
create function pg_temp.result(p_conn text) returns integer language plpgsql as $$
declare
    v_result integer;
begin
    select r::integer into v_result from dblink_get_result(p_conn) as t (r text);
    perform * from dblink_get_result(p_conn) as t (r text);
    return v_result;
end
$$;
create temporary table concurrent_run (conn text, created integer) on commit drop;
insert into concurrent_run select c, pg_temp.result(c) from (values ('first'), ('second')) s (c);
select results_eq(
    format($$select (select sum(created)::int from concurrent_run),
                    (select count(*)::int from accounts_payable where salary_config_id = %1$L),
                    (select count(distinct salary_period)::int from accounts_payable where salary_config_id = %1$L)$$,
           :'config_r'),
    format('values (%1$s, %1$s, %1$s)', :due),
    'two renewals at once generate each month exactly once between them');
select is(pg_temp.run('second', 'select check_salary_renewals()::text'), '0', 'and a later one generates nothing');
select pg_temp.forget_store();
select dblink_disconnect(c) from (values ('admin'), ('first'), ('second')) s (c);

select * from finish();
rollback;
