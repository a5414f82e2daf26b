-- Movements, pending sales, categories and closings through their procedures: what is stored, the
-- totals of a closed period, what a closed period refuses and what it still allows, who may call
-- what, other organizations' rows, and the audit trail of every write.
begin;
set local search_path = tap, public;
select plan(69);

insert into auth.users (id, email) values
    ('f1500000-0000-4000-8000-00000000000a', 'ana@financial-procedures.test'),
    ('f1500000-0000-4000-8000-0000000000f1', 'vera@financial-procedures.test'),
    ('f1500000-0000-4000-8000-0000000000f2', 'rui@financial-procedures.test'),
    ('f1500000-0000-4000-8000-00000000000b', 'bruno@financial-procedures.test');
select tap.sign_in('f1500000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Caixa', 'Ana');
select tap.sign_in('f1500000-0000-4000-8000-00000000000b');
select create_own_organization('Loja Vizinha do Caixa', 'Bruno');
select create_supplier('Fornecedor Vizinho', null, null, null, null, null, null) ->> 'id' as other_supplier \gset
select create_financial_category('Vizinha', 'in') ->> 'id' as other_category \gset
select create_financial_movement('in', 5, 'Venda vizinha', null, null, null, null, null) ->> 'id' as other_movement \gset
select create_financial_closing('2025-01-01T00:00:00', '2025-01-31T23:59:59', null) ->> 'id' as other_closing \gset
reset role;
select id as org from organizations where name = 'Loja Caixa' \gset
-- Vera reads the book and writes nothing; Rui books movements without reading the book.
insert into organization_invitations (organization_id, email, name, permission_codes) values
    (:'org', 'vera@financial-procedures.test', 'Vera', array['view_financial']),
    (:'org', 'rui@financial-procedures.test', 'Rui', array['register_financial_movement']);
select tap.sign_in('f1500000-0000-4000-8000-0000000000f1');
select accept_invitation();
select tap.sign_in('f1500000-0000-4000-8000-0000000000f2');
select accept_invitation();
reset role;
insert into customers (organization_id, name) values (:'org', 'Cliente Caixa');
select id as customer from customers where organization_id = :'org' \gset
select id as sales_category from financial_categories where organization_id = :'org' and system_key = 'sales' \gset

-- Categories.
select tap.sign_in('f1500000-0000-4000-8000-00000000000a');
select create_financial_category('  Aluguel ', 'out') as rent \gset
select is((:'rent'::jsonb) - array['id', 'organization_id', 'created_at', 'updated_at'],
    '{"name": "Aluguel", "movement_type": "out", "is_system": false, "system_key": null, "status": "active"}'::jsonb,
    'a new category is the shop''s own, active, with its name trimmed');
select :'rent'::jsonb ->> 'id' as rent_id \gset
select create_financial_category('Serviços extras', 'in') ->> 'id' as extras \gset
select create_financial_category('Antiga', 'out') ->> 'id' as old_category \gset
select lives_ok($$select create_financial_category('Aluguel', 'in')$$,
    'the same name may name a category of the other direction');
create temporary table refused_category (label text, call text, code text) on commit drop;
insert into refused_category values
    ('a blank name', $$create_financial_category('  ', 'out')$$, 'ERR_NAME_REQUIRED'),
    ('a name of one letter', $$create_financial_category(' A ', 'out')$$, 'ERR_INVALID_NAME'),
    ('an unknown direction', $$create_financial_category('Taxas', 'both')$$, 'ERR_INVALID_VALUES'),
    ('a duplicate name, whatever its case', $$create_financial_category('ALUGUEL', 'out')$$, '23505'),
    ('renaming a system category', format($$update_financial_category(%L, 'Receitas')$$, :'sales_category'),
     'ERR_SYSTEM_RECORD'),
    ('switching a system category off', format($$set_financial_category_status(%L, 'inactive')$$, :'sales_category'),
     'ERR_SYSTEM_RECORD'),
    ('an unknown status', format($$set_financial_category_status(%L, 'archived')$$, :'rent_id'), 'ERR_INVALID_STATUS'),
    ('renaming to a short name', format($$update_financial_category(%L, 'X')$$, :'rent_id'), 'ERR_INVALID_NAME'),
    ('renaming another organization''s category', format($$update_financial_category(%L, 'Minha')$$, :'other_category'),
     'ERR_NOT_FOUND'),
    ('switching another organization''s category', format($$set_financial_category_status(%L, 'inactive')$$,
                                                          :'other_category'), 'ERR_NOT_FOUND');
select throws_ok('select ' || call, case when code like 'ERR%' then 'P0001' else code end,
                 case when code like 'ERR%' then code end, label || ' is refused')
from refused_category order by label;
select is(update_financial_category(:'rent_id', ' Aluguel da loja ') ->> 'name', 'Aluguel da loja',
    'a category is renamed, trimmed');
select set_financial_category_status(:'old_category', 'inactive');
select results_eq(format($$select name, movement_type, status from financial_categories where id in (%L, %L) order by name$$,
                         :'rent_id', :'old_category'),
    $$values ('Aluguel da loja', 'out', 'active'), ('Antiga', 'out', 'inactive')$$,
    'renaming keeps the direction; switching off keeps the name');

-- Manual movements.
select create_financial_movement('in', 100.5, '  Venda balcão ', :'extras', :'other_supplier', :'customer',
                                 '2025-03-10T10:00:00', ' troco ok ') as income \gset
select is((:'income'::jsonb) - array['id', 'organization_id', 'created_at', 'updated_at', 'created_by', 'movement_at'],
    jsonb_build_object('movement_type', 'in', 'category_id', :'extras', 'supplier_id', null,
                       'supplier_name_snapshot', null, 'customer_id', :'customer',
                       'customer_name_snapshot', 'Cliente Caixa', 'amount', 100.50, 'description', 'Venda balcão',
                       'origin', 'manual', 'reference_id', null, 'status', 'posted', 'notes', 'troco ok',
                       'due_date', null, 'payment_method', null,
                       'paid_at', null, 'reversed_at', null,
                       'financial_categories', jsonb_build_object('name', 'Serviços extras'), 'suppliers', null,
                       'customers', jsonb_build_object('name', 'Cliente Caixa')),
    'an income keeps its customer and ignores the supplier');
select is((:'income'::jsonb ->> 'movement_at')::timestamptz, '2025-03-10 13:00Z'::timestamptz,
    'a movement is dated at the local time it names');
select create_financial_movement('out', 40, 'Conta de luz', :'rent_id', null, :'customer', '2025-03-20T09:00:00', null)
    ->> 'customer_id' is null as out_without_customer \gset
select ok(:'out_without_customer', 'an expense ignores the customer');
-- The last instant of March and the first of April, either side of the closing's end.
select from create_financial_movement('in', 1, 'Último instante', null, null, null, '2025-03-31T23:59:59.500', null);
select from create_financial_movement('in', 2, 'Primeiro instante', null, null, null, '2025-04-01T00:00:00', null);
select ok((create_financial_movement('out', 3, 'Agora', null, null, null, null, null) ->> 'movement_at')::timestamptz
          = now(), 'a movement without a time is dated now');
create temporary table refused_movement (label text, args text, code text) on commit drop;
insert into refused_movement values
    ('an unknown type', $$'both', 10, 'x', null, null, null, null, null$$, 'ERR_INVALID_VALUES'),
    ('an amount of 0', $$'in', 0, 'x', null, null, null, null, null$$, 'ERR_INVALID_VALUES'),
    ('an amount that rounds to 0', $$'in', 0.004, 'x', null, null, null, null, null$$, 'ERR_INVALID_VALUES'),
    ('no amount', $$'in', null, 'x', null, null, null, null, null$$, 'ERR_INVALID_VALUES'),
    ('a blank description', $$'in', 10, '   ', null, null, null, null, null$$, 'ERR_INVALID_VALUES'),
    ('a category of the other direction', format($$'in', 10, 'x', %L, null, null, null, null$$, :'rent_id'),
     'ERR_INVALID_VALUES'),
    ('an inactive category', format($$'out', 10, 'x', %L, null, null, null, null$$, :'old_category'),
     'ERR_INVALID_VALUES'),
    ('another organization''s category', format($$'in', 10, 'x', %L, null, null, null, null$$, :'other_category'),
     'ERR_NOT_FOUND'),
    ('another organization''s supplier', format($$'out', 10, 'x', null, %L, null, null, null$$, :'other_supplier'),
     'ERR_SUPPLIER_NOT_FOUND'),
    ('an unknown customer', $$'in', 10, 'x', null, null, gen_random_uuid(), null, null$$, 'ERR_NOT_FOUND'),
    ('an unreadable time', $$'in', 10, 'x', null, null, null, 'ontem', null$$, 'ERR_INVALID_VALUES');
select throws_ok('select create_financial_movement(' || args || ')', 'P0001', code, label || ' is refused')
from refused_movement order by label;

-- A pending sale of March, paid later. Its money was in no total, so a closed March does not stop
-- the payment; only a payment dated inside the closed month is refused.
select create_service('Consultoria', 70, 0, null, null, null) as consulting \gset
select create_sale(format('[{"service_id": "%s", "quantity": 1}]', :'consulting')::jsonb, :'customer', 'pending',
                   null, 0, '2025-04-15T12:00:00Z') ->> 'id' as pending_sale \gset
reset role;
update sales set sold_at = '2025-03-25 15:00Z' where id = :'pending_sale';
update financial_movements set movement_at = '2025-03-25 15:00Z' where reference_id = :'pending_sale';
select id as pending_movement from financial_movements where reference_id = :'pending_sale' \gset
-- Money of March that is not income of March: reversed.
insert into financial_movements (organization_id, movement_type, amount, description, origin, status, movement_at,
                                 reversed_at)
values (:'org', 'in', 500, 'Venda estornada', 'sale', 'reversed', '2025-03-12 15:00Z', now());

-- Closing March.
select tap.sign_in('f1500000-0000-4000-8000-00000000000a');
select create_financial_closing('2025-03-01T00:00:00', '2025-03-31T23:59:59', null) as march \gset
select :'march'::jsonb ->> 'id' as march_id \gset
select results_eq(format($$select period_start, period_end, total_in, total_out, balance, status
                             from jsonb_populate_record(null::financial_closings, %L::jsonb)$$, :'march'),
    $$values ('2025-03-01 03:00Z'::timestamptz, '2025-04-01 02:59:59Z'::timestamptz, 101.50, 40.00, 61.50, 'closed')$$,
    'March closes from local midnight to its last second, counting posted money only, its last half second included');
create temporary table closed_refusal (label text, call text, code text) on commit drop;
insert into closed_refusal values
    ('a movement dated inside March', $$create_financial_movement('out', 9, 'Esquecido', null, null, null,
                                                                   '2025-03-05T12:00:00', null)$$, 'ERR_PERIOD_CLOSED'),
    ('a movement in March''s last half second', $$create_financial_movement('out', 9, 'Esquecido', null, null, null,
                                                                             '2025-03-31T23:59:59.900', null)$$,
     'ERR_PERIOD_CLOSED'),
    ('a closing overlapping March', $$create_financial_closing('2025-03-15T00:00:00', '2025-04-10T23:59:59', null)$$,
     'ERR_PERIOD_CLOSED'),
    ('a payment of the pending sale dated in March', format($$set_sale_pending_paid(%L, 'pix', '2025-03-30T10:00:00')$$,
                                                             :'pending_movement'), 'ERR_PERIOD_CLOSED'),
    ('a closing ending before it starts', $$create_financial_closing('2025-05-10T00:00:00', '2025-05-01T23:59:59', null)$$,
     'ERR_INVALID_VALUES'),
    ('a closing without a start', $$create_financial_closing(null, '2025-05-01T23:59:59', null)$$, 'ERR_INVALID_VALUES'),
    ('a closing starting in the future', $$create_financial_closing(to_char(now() + interval '2 days', 'YYYY-MM-DD'),
                                                                    to_char(now() + interval '3 days', 'YYYY-MM-DD'),
                                                                    null)$$, 'ERR_INVALID_VALUES');
select throws_ok('select ' || call, 'P0001', code, label || ' is refused') from closed_refusal order by label;
select lives_ok($$select create_financial_movement('in', 2, 'Abril', null, null, null, '2025-04-01T00:00:00', null)$$,
    'the first instant of April is outside the closed March');

create temporary table refused_payment (label text, args text, code text) on commit drop;
insert into refused_payment values
    ('the code "pending"', format('%L, %L, null', :'pending_movement', 'pending'), 'ERR_INVALID_VALUES'),
    ('an unknown code', format('%L, %L, null', :'pending_movement', 'cheque'), 'ERR_INVALID_VALUES'),
    ('a manual movement', format('%L, %L, null', :'income'::jsonb ->> 'id', 'pix'), 'ERR_NOT_PENDING'),
    ('another organization''s movement', format('%L, %L, null', :'other_movement', 'pix'), 'ERR_NOT_FOUND');
select throws_ok('select set_sale_pending_paid(' || args || ')', 'P0001', code, 'settling ' || label || ' is refused')
from refused_payment order by label;
select set_sale_pending_paid(:'pending_movement', 'pix', null) as settled \gset
select results_eq(format($$select status, payment_method, amount, movement_at = now(), paid_at = now()
                             from jsonb_populate_record(null::financial_movements, %L::jsonb)$$, :'settled'),
    $$values ('posted', 'pix', 70.00, true, true)$$,
    'the pending sale of a closed month is paid now: posted, with the method really used');
select results_eq(format($$select payment_method, due_date from sales where id = %L$$, :'pending_sale'),
    $$values ('pix', null::date)$$, 'the sale now reads the method it was paid with');
select throws_ok(format($$select set_sale_pending_paid(%L, 'cash', null)$$, :'pending_movement'),
    'P0001', 'ERR_NOT_PENDING', 'a second payment is refused');
select is((select count(*)::int from financial_movements where reference_id = :'pending_sale' and status = 'posted'),
    1, 'the sale''s money was booked once');
select results_eq(format($$select total_in, total_out from financial_closings where id = %L$$, :'march_id'),
    $$values (101.50, 40.00)$$, 'the closed March keeps its totals');

-- Settling today an account due in the closed month is no change to that month.
select create_account_payable('Aluguel de março', 80, null, :'rent_id', '2025-03-25', null) ->> 'id' as march_rent \gset
select lives_ok(format($$select set_account_payable_status(%L, 'paid', null)$$, :'march_rent'),
    'an account due in a closed month is settled today');

-- Reopening March.
create temporary table refused_reversal (label text, args text, code text) on commit drop;
insert into refused_reversal values
    ('a justification of two letters', format('%L, %L', :'march_id', ' ab '), 'ERR_JUSTIFICATION_REQUIRED'),
    ('no justification', format('%L, null', :'march_id'), 'ERR_JUSTIFICATION_REQUIRED'),
    ('another organization''s closing', format('%L, %L', :'other_closing', 'Erro de digitação'), 'ERR_NOT_FOUND');
select throws_ok('select reverse_financial_closing(' || args || ')', 'P0001', code, 'reversing ' || label || ' is refused')
from refused_reversal order by label;
select reverse_financial_closing(:'march_id', ' Lançamento esquecido ');
select results_eq(format($$select status, justification, reversed_at = now() from financial_closings where id = %L$$,
                         :'march_id'),
    $$values ('reversed', 'Lançamento esquecido', true)$$, 'the closing is kept, marked reversed with its reason');
select throws_ok(format($$select reverse_financial_closing(%L, 'De novo')$$, :'march_id'),
    'P0001', 'ERR_INVALID_STATUS', 'a reversed closing is not reversed again');
select lives_ok($$select create_financial_movement('out', 9, 'Esquecido', null, null, null, '2025-03-05T12:00:00', null)$$,
    'the reopened March accepts the movement it refused');
select is((create_financial_closing('2025-03-01T00:00:00', '2025-03-31T23:59:59', null) ->> 'total_out')::numeric,
    49.00, 'closing March again counts it');

-- Closing today ends at the instant of closing: a sale made afterwards is outside it.
select create_financial_closing(to_char(now() at time zone 'America/Sao_Paulo', 'YYYY-MM-DD"T00:00:00"'),
                                to_char(now() at time zone 'America/Sao_Paulo', 'YYYY-MM-DD"T23:59:59"'), null)
    as today \gset
select ok((:'today'::jsonb ->> 'period_end')::timestamptz < now(), 'a closing of today ends before now');
select create_sale(format('[{"service_id": "%s", "quantity": 1}]', :'consulting')::jsonb, null, 'cash', null, 0, null)
    ->> 'id' as later_sale \gset
select is((select total_in from financial_closings where id = (:'today'::jsonb ->> 'id')::uuid), 0.00,
    'the money settled earlier in this instant is not in it either');
select lives_ok(format($$select cancel_sale(%L, 'Cliente desistiu')$$, :'later_sale'),
    'the sale made after today''s closing is cancelled normally');

-- Who may call what.
select tap.sign_in('f1500000-0000-4000-8000-0000000000f1');
create temporary table denied (label text, call text) on commit drop;
insert into denied values
    ('booking a movement', $$create_financial_movement('in', 10, 'x', null, null, null, null, null)$$),
    ('creating a category', $$create_financial_category('Gorjetas', 'in')$$),
    ('settling a pending sale', format($$set_sale_pending_paid(%L, 'pix', null)$$, :'pending_movement')),
    ('closing a period', $$create_financial_closing('2024-01-01T00:00:00', '2024-01-31T23:59:59', null)$$),
    ('reversing a closing', format($$reverse_financial_closing(%L, 'Sem motivo')$$, :'march_id'));
select throws_ok('select ' || call, 'P0001', 'ERR_PERMISSION_DENIED', 'a reader of the book is refused ' || label)
from denied order by label;
select isnt_empty('select 1 from financial_movements', 'a holder of view_financial reads the movements');
select tap.sign_in('f1500000-0000-4000-8000-0000000000f2');
select lives_ok($$select create_financial_movement('in', 10, 'Gorjeta', null, null, null, null, null)$$,
    'a member who may book movements books one');
select is_empty($$select 1 from financial_movements
                  union all select 1 from accounts_payable
                  union all select 1 from accounts_receivable
                  union all select 1 from financial_closings$$,
    'without view_financial they read no movement, payable, receivable or closing');

-- Every write left its audit row, in the caller's organization.
reset role;
select is(array(select distinct action collate "C" from audit_logs where organization_id = :'org'
                 and (entity in ('financial_movements', 'financial_categories', 'financial_closings')
                      or action = 'sale_payment_receive')
                 order by 1),
    array['financial_category_create', 'financial_category_status', 'financial_category_update',
          'financial_closing_create', 'financial_closing_reverse', 'financial_movement_create', 'sale_payment_receive'],
    'movements, categories, closings and payments of pending sales leave audit rows');
select results_eq(format($$select justification, old_values ->> 'payment_method', new_values ->> 'payment_method'
                             from audit_logs
                            where organization_id = %L and action in ('financial_closing_reverse', 'sale_payment_receive')
                            order by action$$, :'org'),
    $$values ('Lançamento esquecido', null, null), (null, 'pending', 'pix')$$,
    'a reopened period keeps its reason, a payment its methods before and after');
select is((select count(*)::int from audit_logs where organization_id = :'org' and action = 'financial_movement_create'),
    (select count(*)::int from financial_movements where organization_id = :'org' and origin = 'manual'),
    'one audit row per manual movement');

select * from finish();
rollback;
