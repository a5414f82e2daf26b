-- Payables and receivables through their procedures: what is stored, editing a series of
-- installments, settling and undoing, salary payables kept from members without view_salary,
-- permissions, other organizations' rows and the audit trail.
begin;
set local search_path = tap, public;
select plan(55);

insert into auth.users (id, email) values
    ('acc00000-0000-4000-8000-00000000000a', 'ana@financial-accounts.test'),
    ('acc00000-0000-4000-8000-0000000000f1', 'vera@financial-accounts.test'),
    ('acc00000-0000-4000-8000-0000000000f2', 'sara@financial-accounts.test'),
    ('acc00000-0000-4000-8000-0000000000f3', 'davi@financial-accounts.test'),
    ('acc00000-0000-4000-8000-00000000000b', 'bruno@financial-accounts.test');
select tap.sign_in('acc00000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Contas', 'Ana');
select tap.sign_in('acc00000-0000-4000-8000-00000000000b');
select create_own_organization('Loja Vizinha das Contas', 'Bruno');
select create_supplier('Fornecedor Vizinho', null, null, null, null, null, null) ->> 'id' as other_supplier \gset
select create_financial_category('Vizinha', 'out') ->> 'id' as other_category \gset
select create_account_payable('Conta vizinha', 10, null, null, null, null) ->> 'id' as other_payable \gset
select create_account_receivable('Fiado vizinho', 10, null, null, null, null) ->> 'id' as other_receivable \gset
reset role;
select id as org from organizations where name = 'Loja Contas' \gset
-- Vera reads the book but no salary; Sara reads both; Davi manages receivables only.
insert into organization_invitations (organization_id, email, name, permission_codes) values
    (:'org', 'vera@financial-accounts.test', 'Vera', array['view_financial', 'manage_payable']),
    (:'org', 'sara@financial-accounts.test', 'Sara', array['view_financial', 'view_salary']),
    (:'org', 'davi@financial-accounts.test', 'Davi', array['manage_receivable']);
select tap.sign_in('acc00000-0000-4000-8000-0000000000f1');
select accept_invitation();
select tap.sign_in('acc00000-0000-4000-8000-0000000000f2');
select accept_invitation();
select tap.sign_in('acc00000-0000-4000-8000-0000000000f3');
select accept_invitation();
reset role;
insert into customers (organization_id, name) values (:'org', 'Cliente Conta');
select id as customer from customers where organization_id = :'org' \gset

\set un 00000000-0000-4000-8000-000000000001
select tap.sign_in('acc00000-0000-4000-8000-00000000000a');
select create_supplier('Distribuidora Sul', null, null, null, null, null, null) ->> 'id' as supplier \gset
select create_financial_category('Aluguel', 'out') ->> 'id' as rent \gset
select create_financial_category('Manutenção', 'out') ->> 'id' as upkeep \gset
select create_financial_category('Encerrada', 'out') ->> 'id' as closed_category \gset
select from set_financial_category_status(:'closed_category', 'inactive');
select create_financial_category('Serviços', 'in') ->> 'id' as services \gset

-- Creating.
select create_account_payable('  Aluguel de maio ', 1200, :'supplier', :'rent', '2025-05-10', ' contrato 12 ') as may_rent \gset
select is((:'may_rent'::jsonb) - array['id', 'organization_id', 'created_at', 'updated_at', 'created_by'],
    jsonb_build_object('supplier_id', :'supplier', 'supplier_name_snapshot', 'Distribuidora Sul', 'category_id', :'rent',
                       'stock_entry_id', null, 'description', 'Aluguel de maio', 'amount', 1200.00,
                       'due_date', '2025-05-10', 'status', 'pending', 'notes', 'contrato 12', 'reference_id', null,
                       'series_index', null, 'paid_at', null, 'payment_movement_id', null, 'canceled_at', null,
                       'employee_id', null, 'salary_config_id', null, 'salary_period', null,
                       'suppliers', jsonb_build_object('name', 'Distribuidora Sul'),
                       'financial_categories', jsonb_build_object('name', 'Aluguel'), 'employees', null),
    'a new payable is pending, single, trimmed, with the names the list embeds');
select :'may_rent'::jsonb ->> 'id' as may_rent_id \gset
select create_account_receivable('Serviço de abril', 300, :'customer', :'services', '2025-04-30', null) as april \gset
select is((:'april'::jsonb) - array['id', 'organization_id', 'created_at', 'updated_at', 'created_by'],
    jsonb_build_object('customer_id', :'customer', 'customer_name_snapshot', 'Cliente Conta', 'category_id', :'services',
                       'description', 'Serviço de abril', 'amount', 300.00, 'due_date', '2025-04-30',
                       'status', 'pending', 'notes', null, 'received_at', null, 'payment_movement_id', null,
                       'canceled_at', null, 'customers', jsonb_build_object('name', 'Cliente Conta'),
                       'financial_categories', jsonb_build_object('name', 'Serviços')),
    'a new receivable is pending, with its customer and category names');
select :'april'::jsonb ->> 'id' as april_id \gset

create temporary table refused_account (label text, call text, code text) on commit drop;
insert into refused_account values
    ('a payable of 0', $$create_account_payable('x', 0, null, null, null, null)$$, 'ERR_INVALID_VALUES'),
    ('a payable without description', $$create_account_payable(' ', 10, null, null, null, null)$$, 'ERR_INVALID_VALUES'),
    ('a payable of another organization''s supplier',
     format($$create_account_payable('x', 10, %L, null, null, null)$$, :'other_supplier'), 'ERR_SUPPLIER_NOT_FOUND'),
    ('a payable of another organization''s category',
     format($$create_account_payable('x', 10, null, %L, null, null)$$, :'other_category'), 'ERR_NOT_FOUND'),
    ('a payable of an income category', format($$create_account_payable('x', 10, null, %L, null, null)$$, :'services'),
     'ERR_INVALID_VALUES'),
    ('a payable of an inactive category',
     format($$create_account_payable('x', 10, null, %L, null, null)$$, :'closed_category'), 'ERR_INVALID_VALUES'),
    ('a receivable of an unknown customer', $$create_account_receivable('x', 10, gen_random_uuid(), null, null, null)$$,
     'ERR_NOT_FOUND'),
    ('a receivable of an expense category',
     format($$create_account_receivable('x', 10, null, %L, null, null)$$, :'rent'), 'ERR_INVALID_VALUES'),
    ('a receivable of a negative amount', $$create_account_receivable('x', -5, null, null, null, null)$$,
     'ERR_INVALID_VALUES'),
    ('editing another organization''s payable',
     format($$update_account_payable(%L, 'x', 10, null, null, null, null, 'single')$$, :'other_payable'), 'ERR_NOT_FOUND'),
    ('settling another organization''s payable',
     format($$set_account_payable_status(%L, 'paid', null)$$, :'other_payable'), 'ERR_NOT_FOUND'),
    ('editing another organization''s receivable',
     format($$update_account_receivable(%L, 'x', 10, null, null, null, null)$$, :'other_receivable'), 'ERR_NOT_FOUND'),
    ('receiving another organization''s receivable',
     format($$set_account_receivable_status(%L, 'received', null)$$, :'other_receivable'), 'ERR_NOT_FOUND'),
    ('undoing another organization''s payable', format($$undo_account_status(%L, 'payable')$$, :'other_payable'),
     'ERR_NOT_FOUND'),
    ('an edit of an unknown scope',
     format($$update_account_payable(%L, 'x', 10, null, null, null, null, 'all')$$, :'may_rent_id'), 'ERR_INVALID_VALUES'),
    ('a payable status other than paid or cancelled',
     format($$set_account_payable_status(%L, 'pending', null)$$, :'may_rent_id'), 'ERR_INVALID_STATUS'),
    ('undoing a pending account', format($$undo_account_status(%L, 'payable')$$, :'may_rent_id'), 'ERR_INVALID_STATUS'),
    ('undoing an account of an unknown kind', format($$undo_account_status(%L, 'loan')$$, :'may_rent_id'),
     'ERR_INVALID_VALUES');
select throws_ok('select ' || call, 'P0001', code, label || ' is refused') from refused_account order by label;

-- The category a payable holds stays acceptable after it was switched off.
select set_financial_category_status(:'rent', 'inactive');
select is(update_account_payable(:'may_rent_id', 'Aluguel de maio', 1250, :'supplier', :'rent', '2025-05-10',
                                  'contrato 12', 'single') ->> 'amount', '1250.00',
    'a payable is edited keeping its category switched off since');
select throws_ok(format($$select update_account_payable(%L, 'Aluguel de maio', 1250, null, %L, null, null, 'single')$$,
                        :'may_rent_id', :'closed_category'),
    'P0001', 'ERR_INVALID_VALUES', 'but not moved to another inactive category');
select set_financial_category_status(:'rent', 'active');

-- Settling and undoing return the account to exactly what it was.
create temporary table before_payment on commit drop as
select to_jsonb(a) - 'updated_at' as snapshot from accounts_payable a where id = :'may_rent_id';
select set_account_payable_status(:'may_rent_id', 'paid', 'pago em dinheiro');
select results_eq(format($$select a.status, a.paid_at = now(), a.notes, m.movement_type, m.origin, m.amount,
                                  m.description, m.category_id, m.supplier_name_snapshot, m.notes, m.status,
                                  m.movement_at = now()
                             from accounts_payable a join financial_movements m on m.id = a.payment_movement_id
                            where a.id = %L and m.reference_id = a.id$$, :'may_rent_id'),
    format($$values ('paid', true, 'contrato 12', 'out', 'payable_payment', 1250.00, 'Pagamento: Aluguel de maio',
                     %L::uuid, 'Distribuidora Sul', 'pago em dinheiro', 'posted', true)$$, :'rent'),
    'paying books one posted outflow dated now; the payment''s note goes on the movement');
select throws_ok(format($$select set_account_payable_status(%L, 'paid', null)$$, :'may_rent_id'),
    'P0001', 'ERR_INVALID_STATUS', 'a paid payable is not paid again');
select throws_ok(format($$select update_account_payable(%L, 'x', 10, null, null, null, null, 'single')$$, :'may_rent_id'),
    'P0001', 'ERR_INVALID_STATUS', 'a paid payable is not edited');
select undo_account_status(:'may_rent_id', 'payable');
select is((select to_jsonb(a) - 'updated_at' from accounts_payable a where id = :'may_rent_id'),
    (select snapshot from before_payment), 'undoing the payment returns the payable to exactly its former state');
select results_eq(format($$select status, reversed_at = now(), amount from financial_movements where reference_id = %L$$,
                         :'may_rent_id'),
    $$values ('reversed', true, 1250.00)$$, 'and reverses its movement, which is kept');

select set_account_receivable_status(:'april_id', 'received', null);
select results_eq(format($$select a.status, m.movement_type, m.origin, m.amount, m.description, m.customer_id,
                                  m.customer_name_snapshot
                             from accounts_receivable a join financial_movements m on m.id = a.payment_movement_id
                            where a.id = %L$$, :'april_id'),
    format($$values ('received', 'in', 'receivable_payment', 300.00, 'Recebimento: Serviço de abril', %L::uuid,
                     'Cliente Conta')$$, :'customer'),
    'receiving books one posted income from the customer');
-- A payment whose movement lies in a closed period is not undone.
reset role;
update financial_movements set movement_at = '2025-04-30 15:00Z'
 where id = (select payment_movement_id from accounts_receivable where id = :'april_id');
select tap.sign_in('acc00000-0000-4000-8000-00000000000a');
select create_financial_closing('2025-04-01T00:00:00', '2025-04-30T23:59:59', null) ->> 'id' as april_closing \gset
select throws_ok(format($$select undo_account_status(%L, 'receivable')$$, :'april_id'),
    'P0001', 'ERR_PERIOD_CLOSED', 'a receipt inside a closed period is not undone');
select reverse_financial_closing(:'april_closing', 'Recebido em maio');
select undo_account_status(:'april_id', 'receivable');
select results_eq(format($$select a.status, a.received_at, a.payment_movement_id, m.status
                             from accounts_receivable a join financial_movements m on m.reference_id = a.id
                            where a.id = %L$$, :'april_id'),
    $$values ('pending', null::timestamptz, null::uuid, 'reversed')$$, 'once reopened, the receipt is undone');
select set_account_receivable_status(:'april_id', 'canceled', null);
create temporary table refused_after_cancel (label text, call text, code text) on commit drop;
insert into refused_after_cancel values
    ('undoing a cancellation', format($$undo_account_status(%L, 'receivable')$$, :'april_id'), 'ERR_INVALID_STATUS'),
    ('editing a cancelled receivable',
     format($$update_account_receivable(%L, 'x', 10, null, null, null, null)$$, :'april_id'), 'ERR_ACCOUNT_CANCELED'),
    ('receiving a cancelled receivable', format($$set_account_receivable_status(%L, 'received', null)$$, :'april_id'),
     'ERR_INVALID_STATUS');
select throws_ok('select ' || call, 'P0001', code, label || ' is refused') from refused_after_cancel order by label;
select is((select count(*)::int from financial_movements where reference_id = :'april_id'), 1,
    'cancelling books no money');

-- A purchase paid in four installments, then edited as a series.
select create_product('Farinha', null, null, null, :'un', 0, 10, 0, null) ->> 'id' as flour \gset
select create_stock_entry(:'flour', 4, 25, :'supplier', null, null, true, array[0, 30, 60, 90], '2025-05-10')
    ->> 'id' as entry \gset
create temporary table farinha_series on commit drop as
select reference_id as id from accounts_payable where stock_entry_id = :'entry' limit 1;
create function pg_temp.installment(p_index integer) returns uuid language sql as $$
    select id from public.accounts_payable
     where reference_id = (select id from farinha_series) and series_index = p_index;
$$;
create function pg_temp.series() returns table (idx int, amount numeric, due date, status text, description text,
                                                 supplier text, category uuid, entry uuid)
language sql as $$
    select a.series_index::int, a.amount, a.due_date, a.status, a.description, a.supplier_name_snapshot, a.category_id,
           a.stock_entry_id
      from public.accounts_payable a
     where a.reference_id = (select id from farinha_series)
     order by a.series_index;
$$;
select id as purchases from financial_categories where organization_id = :'org' and system_key = 'stock_purchases' \gset

select from update_account_payable(pg_temp.installment(2), 'Farinha renegociada', 30, :'supplier', :'upkeep', '2025-06-14',
                              null, 'future');
select results_eq($$select idx, amount, due, description, category = (select id from financial_categories
                                                                        where name = 'Manutenção')
                      from pg_temp.series()$$,
    $$values (1, 25.00, '2025-05-10'::date, 'Farinha — parcela 1/4', false),
             (2, 30.00, '2025-06-14'::date, 'Farinha renegociada', true),
             (3, 30.00, '2025-07-14'::date, 'Farinha renegociada', true),
             (4, 30.00, '2025-08-13'::date, 'Farinha renegociada', true)$$,
    'editing the 2nd "and the next" changes the 2nd to the 4th and moves their dates by the same days');
select from update_account_payable(pg_temp.installment(3), 'Só a terceira', 31, :'supplier', :'upkeep', '2025-07-20', null,
                              'single');
select results_eq('select idx, amount, due from pg_temp.series()',
    $$values (1, 25.00, '2025-05-10'::date), (2, 30.00, '2025-06-14'::date), (3, 31.00, '2025-07-20'::date),
             (4, 30.00, '2025-08-13'::date)$$, 'editing one installment alone changes only it');

select from update_account_payable(pg_temp.installment(2), 'Farinha renegociada', 30, :'supplier', :'upkeep', '2025-06-14',
                              null, 'future', 6);
select results_eq('select idx, amount, due, status, supplier, entry from pg_temp.series() where idx > 4',
    format($$values (5, 30.00, '2025-09-06'::date, 'pending', 'Distribuidora Sul', %1$L::uuid),
                    (6, 30.00, '2025-09-30'::date, 'pending', 'Distribuidora Sul', %1$L::uuid)$$, :'entry'),
    'growing the series to 6 appends two installments at the last spacing, still of the purchase');

create temporary table refused_count (label text, account uuid, installments int, code text) on commit drop;
insert into refused_count values
    ('a count of 0', pg_temp.installment(2), 0, 'ERR_SERIES_COUNT'),
    ('a count that cuts the edited installment', pg_temp.installment(3), 2, 'ERR_SERIES_COUNT');
select throws_ok(format($$select update_account_payable(%L, 'x', 30, null, null, null, null, 'future', %s)$$,
                        account, installments),
                 'P0001', code, label || ' is refused')
from refused_count order by label;
select set_account_payable_status(pg_temp.installment(6), 'paid', null);
select throws_ok(format($$select update_account_payable(%L, 'x', 30, null, null, null, null, 'future', 5)$$,
                        pg_temp.installment(2)),
    'P0001', 'ERR_SERIES_PAID', 'shrinking the series over a paid installment is refused');
select throws_ok(format($$select update_account_payable(%L, 'x', 30, null, null, null, null, 'future', 0)$$,
                        pg_temp.installment(2)),
    'P0001', 'ERR_SERIES_COUNT', 'so is a count of none');
select results_eq('select idx, amount, status from pg_temp.series() where idx > 1',
    $$values (2, 30.00, 'pending'), (3, 30.00, 'pending'), (4, 30.00, 'pending'), (5, 30.00, 'pending'),
             (6, 30.00, 'paid')$$, 'and a refused edit changes nothing');
select undo_account_status(pg_temp.installment(6), 'payable');
select from update_account_payable(pg_temp.installment(2), 'Farinha renegociada', 30, :'supplier', :'upkeep', '2025-06-14',
                              null, 'future', 4);
select results_eq('select idx, status from pg_temp.series()',
    $$values (1, 'pending'), (2, 'pending'), (3, 'pending'), (4, 'pending'), (5, 'canceled'), (6, 'canceled')$$,
    'shrinking back to 4 cancels the last two');
select throws_ok(format($$select update_account_payable(%L, 'x', 30, null, null, null, null, 'single')$$,
                        pg_temp.installment(6)),
    'P0001', 'ERR_ACCOUNT_CANCELED', 'a cancelled installment is not edited');

-- Salaries: a salary payable, as the salary renewal writes it.
reset role;
insert into employees (organization_id, name) values (:'org', 'Joana Prado');
select id as employee from employees where organization_id = :'org' \gset
insert into salary_configs (organization_id, employee_id, base_salary, start_date)
values (:'org', :'employee', 2500, '2025-01-01');
select id as salary_config from salary_configs where organization_id = :'org' \gset
select id as salaries from financial_categories where organization_id = :'org' and system_key = 'salaries' \gset
insert into accounts_payable (organization_id, category_id, employee_id, salary_config_id, salary_period, description,
                              amount, due_date)
values (:'org', :'salaries', :'employee', :'salary_config', '2025-05-01', 'Salário Joana Prado 05/2025', 2500,
        '2025-06-05');
select id as salary from accounts_payable where salary_config_id = :'salary_config' \gset

select tap.sign_in('acc00000-0000-4000-8000-0000000000f1');
select is_empty('select amount from accounts_payable where salary_config_id is not null',
    'a holder of view_financial without view_salary reads no salary amount');
select isnt_empty('select 1 from accounts_payable', 'but reads the other payables');
select throws_ok(format($$select set_account_payable_status(%L, 'paid', null)$$, :'salary'),
    'P0001', 'ERR_NOT_FOUND', 'nor settles a salary it cannot read');
select tap.sign_in('acc00000-0000-4000-8000-0000000000f2');
select results_eq('select amount, employee_id from accounts_payable where salary_config_id is not null',
    format($$values (2500.00, %L::uuid)$$, :'employee'), 'a holder of view_salary reads the salary');
select tap.sign_in('acc00000-0000-4000-8000-00000000000a');
select set_account_payable_status(:'salary', 'paid', null);
select results_eq(format($$select description, amount, category_id from financial_movements where reference_id = %L$$,
                         :'salary'),
    format($$values ('Pagamento de salário', 2500.00, %L::uuid)$$, :'salaries'),
    'a salary''s payment is booked under a neutral description, naming no employee');

-- Permissions.
select tap.sign_in('acc00000-0000-4000-8000-0000000000f3');
create temporary table denied (label text, call text) on commit drop;
insert into denied values
    ('creating a payable', $$create_account_payable('x', 10, null, null, null, null)$$),
    ('settling a payable', format($$set_account_payable_status(%L, 'paid', null)$$, :'may_rent_id')),
    ('undoing a payable', format($$undo_account_status(%L, 'payable')$$, :'may_rent_id'));
select throws_ok('select ' || call, 'P0001', 'ERR_PERMISSION_DENIED', 'a manager of receivables is refused ' || label)
from denied order by label;
select lives_ok($$select create_account_receivable('Fiado do Davi', 15, null, null, null, null)$$,
    'and creates receivables');

-- Every write left its audit row.
reset role;
select is(array(select distinct action collate "C" from audit_logs
                 where organization_id = :'org' and entity in ('accounts_payable', 'accounts_receivable')
                 order by 1),
    array['account_payable_create', 'account_payable_status', 'account_receivable_create',
          'account_receivable_status', 'financial_correct', 'financial_reverse'],
    'creating, editing, settling and undoing accounts leave audit rows');
select results_eq(format($$select old_values ->> 'status', new_values ->> 'status', new_values ->> 'installments_appended'
                             from audit_logs where organization_id = %L and entity_id = %L order by 3$$,
                         :'org', pg_temp.installment(2)),
    $$values ('pending', 'pending', '0'), ('pending', 'pending', '0'), ('pending', 'pending', '2')$$,
    'each edit of the series is recorded on the edited installment');

select * from finish();
rollback;
