-- Stock entries, exits and adjustments through their procedures: what each one refuses, the money
-- an entry books, retries, local times, cancellations, permissions and other organizations' rows.
begin;
set local search_path = tap, public;
select plan(76);

insert into auth.users (id, email) values
    ('37a00000-0000-4000-8000-00000000000a', 'ana@stock-procedures.test'),
    ('37a00000-0000-4000-8000-00000000000e', 'rita@stock-procedures.test'),
    ('37a00000-0000-4000-8000-00000000000c', 'nina@stock-procedures.test'),
    ('37a00000-0000-4000-8000-00000000000b', 'bruno@stock-procedures.test');
select tap.sign_in('37a00000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Estoque', 'Ana');
reset role;
select id as org from organizations where name = 'Loja Estoque' \gset
-- Rita registers entries but does not manage payables; Nina holds no code.
insert into organization_invitations (organization_id, email, name, permission_codes) values
    (:'org', 'rita@stock-procedures.test', 'Rita', array['register_entries']),
    (:'org', 'nina@stock-procedures.test', 'Nina', array[]::text[]);
select tap.sign_in('37a00000-0000-4000-8000-00000000000e');
select accept_invitation();
select tap.sign_in('37a00000-0000-4000-8000-00000000000c');
select accept_invitation();

\set un 00000000-0000-4000-8000-000000000001
\set kg 00000000-0000-4000-8000-000000000002
select tap.sign_in('37a00000-0000-4000-8000-00000000000a');
select create_product('Arroz', null, null, null, :'un', 0, 10, 0, null) ->> 'id' as rice \gset
select create_product('Queijo', null, null, null, :'kg', 0, 40, 0, null) ->> 'id' as cheese \gset
select create_product('Antigo', null, null, null, :'un', 0, 1, 0, null) ->> 'id' as old_product \gset
select from set_product_status(:'old_product', 'inactive');
select create_supplier('Distribuidora Sul', null, null, null, null, null, null) ->> 'id' as supplier \gset
insert into withdrawal_sectors (name, organization_id) values ('Cozinha', :'org'), ('Fechado', :'org');
select id as kitchen from withdrawal_sectors where name = 'Cozinha' \gset
select id as closed_sector from withdrawal_sectors where name = 'Fechado' \gset
update withdrawal_sectors set status = 'inactive' where id = :'closed_sector';

-- Bruno's organization, whose rows Ana's procedures must not reach, and the reverse.
select tap.sign_in('37a00000-0000-4000-8000-00000000000b');
select create_own_organization('Loja Vizinha', 'Bruno');
select create_product('Feijão', null, null, null, :'un', 0, 8, 5, 2) ->> 'id' as other_product \gset
select create_supplier('Fornecedor Vizinho', null, null, null, null, null, null) ->> 'id' as other_supplier \gset
reset role;
select id as other_org from organizations where name = 'Loja Vizinha' \gset
insert into withdrawal_sectors (name, organization_id) values ('Vizinho', :'other_org');
select id as other_sector from withdrawal_sectors where organization_id = :'other_org' \gset

-- What create_stock_entry refuses, before anything is written.
create temporary table refused_entry (label text, args text, code text) on commit drop;
insert into refused_entry values
    ('a null quantity', format('%L, null, 1, null, null, null', :'rice'), 'ERR_INVALID_VALUES'),
    ('a quantity of 0', format('%L, 0, 1, null, null, null', :'rice'), 'ERR_INVALID_VALUES'),
    ('a negative quantity', format('%L, -2, 1, null, null, null', :'rice'), 'ERR_INVALID_VALUES'),
    ('a fractional quantity of a whole-number unit', format('%L, 1.5, 1, null, null, null', :'rice'), 'ERR_INVALID_VALUES'),
    ('a null unit cost', format('%L, 1, null, null, null, null', :'rice'), 'ERR_INVALID_VALUES'),
    ('a negative unit cost', format('%L, 1, -0.01, null, null, null', :'rice'), 'ERR_INVALID_VALUES'),
    ('an unparsable date', format('%L, 1, 1, null, ''ontem'', null', :'rice'), 'ERR_INVALID_VALUES'),
    ('an unknown product', format('%L, 1, 1, null, null, null', gen_random_uuid()), 'ERR_NOT_FOUND'),
    ('an inactive product', format('%L, 1, 1, null, null, null', :'old_product'), 'ERR_PRODUCT_INACTIVE'),
    ('an unknown supplier', format('%L, 1, 1, %L, null, null', :'rice', gen_random_uuid()), 'ERR_SUPPLIER_NOT_FOUND'),
    ('payables without days', format('%L, 1, 10, null, null, null, true, null, ''2025-04-01''', :'rice'),
     'ERR_PAYMENT_TERMS_REQUIRED'),
    ('payables with no day', format('%L, 1, 10, null, null, null, true, ''{}'', ''2025-04-01''', :'rice'),
     'ERR_PAYMENT_TERMS_REQUIRED'),
    ('payables without a first due date', format('%L, 1, 10, null, null, null, true, ''{0,30}'', null', :'rice'),
     'ERR_PAYMENT_TERMS_REQUIRED'),
    ('payables with a negative offset', format('%L, 1, 10, null, null, null, true, ''{0,-30}'', ''2025-04-01''', :'rice'),
     'ERR_INVALID_VALUES'),
    ('payables of a total of 0', format('%L, 1, 0, null, null, null, true, ''{0}'', ''2025-04-01''', :'rice'),
     'ERR_INVALID_VALUES'),
    ('R$ 0,05 in seven payables (the last would be -0,01)',
     format('%L, 1, 0.05, null, null, null, true, ''{0,7,14,21,28,35,42}'', ''2025-04-01''', :'rice'),
     'ERR_INVALID_VALUES'),
    ('R$ 0,02 in three payables (the last would be 0)',
     format('%L, 1, 0.02, null, null, null, true, ''{0,7,14}'', ''2025-04-01''', :'rice'), 'ERR_INVALID_VALUES');
grant select on refused_entry to authenticated;
select tap.sign_in('37a00000-0000-4000-8000-00000000000a');
select throws_ok(format('select create_stock_entry(%s)', args), 'P0001', code, 'create_stock_entry refuses ' || label)
from refused_entry order by label;
reset role;
select is((select count(*)::int from stock_entries where organization_id = :'org')
          + (select count(*)::int from accounts_payable where organization_id = :'org')
          + (select count(*)::int from financial_movements where organization_id = :'org')
          + (select count(*)::int from stock_cost_layers where organization_id = :'org'), 0,
    'a refused entry writes nothing');

-- Three monthly payables of R$ 100,00 from 1 April: the last takes the rounding.
select tap.sign_in('37a00000-0000-4000-8000-00000000000a');
select create_stock_entry(:'rice', 10, 10, :'supplier', '2025-03-20T09:00:00', ' Nota 12 ', true, '{0,30,60}',
                          '2025-04-01') as termed \gset
select is((:'termed'::jsonb) - array['id', 'created_at', 'updated_at', 'created_by', 'organization_id',
                                       'product_id', 'supplier_id', 'effective_at'],
    jsonb_build_object('quantity', 10, 'unit_cost', 10.00, 'total_cost', 100.00, 'status', 'active',
                       'notes', 'Nota 12', 'justification', null, 'create_payable', true, 'canceled_at', null,
                       'request_id', null, 'supplier_name_snapshot', 'Distribuidora Sul',
                       'product', jsonb_build_object('name', 'Arroz', 'product_images', '[]'::jsonb),
                       'supplier', jsonb_build_object('name', 'Distribuidora Sul')),
    'the entry comes back with its product and supplier as the stock lists embed them');
select results_eq(format($$select a.amount, a.due_date, a.description, a.series_index::int, a.status,
                                  a.supplier_name_snapshot, c.system_key
                             from accounts_payable a join financial_categories c on c.id = a.category_id
                            where a.stock_entry_id = %L order by a.series_index$$, :'termed'::jsonb ->> 'id'),
    $$values (33.33, '2025-04-01'::date, 'Arroz — parcela 1/3', 1, 'pending', 'Distribuidora Sul', 'stock_purchases'),
             (33.33, '2025-05-01'::date, 'Arroz — parcela 2/3', 2, 'pending', 'Distribuidora Sul', 'stock_purchases'),
             (33.34, '2025-05-31'::date, 'Arroz — parcela 3/3', 3, 'pending', 'Distribuidora Sul', 'stock_purchases')$$,
    'one payable per offset, due from the first date, the last taking the rounding');
select is((select count(distinct reference_id)::int from accounts_payable
           where stock_entry_id = (:'termed'::jsonb ->> 'id')::uuid and reference_id is not null), 1,
    'the payables share one series id');
select is((select count(*)::int from financial_movements where reference_id = (:'termed'::jsonb ->> 'id')::uuid), 0,
    'an entry with payables books no outflow');

-- 0,125 kg at R$ 1,00 in two: the terms page shows 0,06 + 0,07 (the unrounded total split), not
-- 0,07 + 0,06 (the rounded total split). A single payable has no series.
select create_stock_entry(:'cheese', 0.125, 1, null, null, null, true, '{0,15}', '2025-04-01') ->> 'id' as fraction \gset
select create_stock_entry(:'cheese', 2, 3.5, null, null, null, true, '{10}', '2025-04-01') ->> 'id' as single \gset
select results_eq(format($$select amount, description, reference_id is null, series_index from accounts_payable
                           where stock_entry_id in (%L, %L) order by amount$$, :'fraction', :'single'),
    $$values (0.06, 'Queijo — parcela 1/2', false, 1::smallint), (0.07, 'Queijo — parcela 2/2', false, 2::smallint),
             (7.00, 'Queijo', true, null::smallint)$$,
    'payables store what the terms page previewed; a single one is titled by the product alone');

-- Without payables: one posted outflow dated like the entry. A total of 0 books nothing.
select create_stock_entry(:'rice', 5, 4, :'supplier', '2025-03-05T10:00:00', null) ->> 'id' as paid_cash \gset
select is((select effective_at from stock_entries where id = :'paid_cash'), '2025-03-05 13:00:00+00'::timestamptz,
    'a local time without zone is read in the organization''s zone (America/Sao_Paulo)');
select results_eq(format($$select m.movement_type, m.amount, m.origin, m.status, m.description, m.movement_at,
                                  m.supplier_name_snapshot, c.system_key
                             from financial_movements m join financial_categories c on c.id = m.category_id
                            where m.reference_id = %L$$, :'paid_cash'),
    $$values ('out', 20.00, 'stock_entry', 'posted', 'Entrada de estoque: Arroz', '2025-03-05 13:00:00+00'::timestamptz,
              'Distribuidora Sul', 'stock_purchases')$$,
    'an entry without payables books one posted outflow at its own date');
select create_stock_entry(:'rice', 3, 0, null, null, null) ->> 'id' as free \gset
select is((select count(*)::int from financial_movements where reference_id = :'free')
          + (select count(*)::int from accounts_payable where stock_entry_id = :'free'), 0,
    'an entry of total 0 books no money');
select results_eq(format('select current_stock from products where id = %L', :'rice'), $$values (18::numeric)$$,
    'every entry adds its quantity to the stock');

-- A retried request returns the first attempt's entry and books nothing again.
select create_stock_entry(:'rice', 2, 5, null, null, null, p_request_id => '37a00000-0000-4000-8000-0000000000e1')
    ->> 'id' as first_try \gset
select is(create_stock_entry(:'rice', 2, 5, null, null, null, p_request_id => '37a00000-0000-4000-8000-0000000000e1')
              ->> 'id', :'first_try', 'a repeated request id returns the stored entry');
select results_eq(format($$select (select current_stock from products where id = %L),
                                  (select count(*)::int from financial_movements where reference_id = %L)$$,
                         :'rice', :'first_try'),
    $$values (20::numeric, 1)$$, 'and the stock and the money rise once');

-- Exits.
create temporary table refused_exit (label text, args text, code text) on commit drop;
insert into refused_exit values
    ('a quantity above the stock', format('%L, 20.001, %L, null, null', :'cheese', :'kitchen'), 'ERR_INSUFFICIENT_STOCK'),
    ('a quantity of 0', format('%L, 0, %L, null, null', :'rice', :'kitchen'), 'ERR_INVALID_VALUES'),
    ('a fractional quantity of a whole-number unit', format('%L, 0.5, %L, null, null', :'rice', :'kitchen'),
     'ERR_INVALID_VALUES'),
    ('no sector', format('%L, 1, null, null, null', :'rice'), 'ERR_SECTOR_INVALID'),
    ('an inactive sector', format('%L, 1, %L, null, null', :'rice', :'closed_sector'), 'ERR_SECTOR_INVALID'),
    ('an inactive product', format('%L, 1, %L, null, null', :'old_product', :'kitchen'), 'ERR_PRODUCT_INACTIVE');
grant select on refused_exit to authenticated;
select throws_ok(format('select create_stock_exit(%s)', args), 'P0001', code, 'create_stock_exit refuses ' || label)
from refused_exit order by label;
select is((select current_stock from products where id = :'cheese'), 2.125::numeric,
    'a refused exit leaves the stock as it was');

select create_stock_exit(:'rice', 4, :'kitchen', null, ' uso interno ') as rice_exit \gset
select is((:'rice_exit'::jsonb) - array['id', 'created_at', 'created_by', 'organization_id', 'product_id',
                                         'withdrawal_sector_id', 'effective_at', 'unit_cost', 'total_cost'],
    jsonb_build_object('type', 'exit', 'origin', 'internal', 'quantity', 4, 'previous_stock', 20,
                       'resulting_stock', 16, 'reference_id', null, 'reverses_movement_id', null,
                       'reversed_at', null, 'justification', null, 'notes', 'uso interno',
                       'product', jsonb_build_object('name', 'Arroz', 'product_images', '[]'::jsonb),
                       'withdrawal_sector', jsonb_build_object('name', 'Cozinha')),
    'the exit comes back with its product and sector as the exit list embeds them');

-- Adjustments to a count.
create temporary table refused_adjustment (label text, args text, code text) on commit drop;
insert into refused_adjustment values
    ('a blank justification', format($$%L, 3, '   ', null, null$$, :'rice'), 'ERR_JUSTIFICATION_REQUIRED'),
    ('a justification of two characters', format($$%L, 3, ' ok ', null, null$$, :'rice'), 'ERR_JUSTIFICATION_REQUIRED'),
    ('the current stock', format($$%L, 16, 'Contagem', null, null$$, :'rice'), 'ERR_INVALID_VALUES'),
    ('a negative count', format($$%L, -1, 'Contagem', null, null$$, :'rice'), 'ERR_INVALID_VALUES'),
    ('a fractional count of a whole-number unit', format($$%L, 3.5, 'Contagem', null, null$$, :'rice'),
     'ERR_INVALID_VALUES');
grant select on refused_adjustment to authenticated;
select throws_ok(format('select create_stock_adjustment(%s)', args), 'P0001', code,
                 'create_stock_adjustment refuses ' || label)
from refused_adjustment order by label;
select create_stock_adjustment(:'rice', 19, ' Contagem de março ', null, null) ->> 'id' as gain \gset
select create_stock_adjustment(:'cheese', 0, 'Estragou', null, 'Geladeira') ->> 'id' as loss \gset
select results_eq(format($$select type, quantity, previous_stock, resulting_stock, justification
                           from stock_movements where id in (%L, %L) order by quantity$$, :'gain', :'loss'),
    $$values ('adjustment', -2.125, 2.125, 0::numeric, 'Estragou'), ('adjustment', 3::numeric, 16::numeric, 19::numeric,
              'Contagem de março')$$,
    'an adjustment records the signed difference, the stock before and after, and its justification');
select results_eq(format('select current_stock from products where id in (%L, %L) order by name', :'rice', :'cheese'),
    $$values (19::numeric), (0::numeric)$$, 'the stock becomes what was counted');
select is((select justification from audit_logs where entity_id = :'gain' and action = 'stock_adjustment_create'),
    'Contagem de março', 'the audit row of an adjustment carries its justification');

-- Cancelling an exit gives its goods back, once.
select cancel_stock_exit((:'rice_exit'::jsonb ->> 'id')::uuid, 'Devolvido à loja');
select results_eq(format($$select type, quantity, reverses_movement_id::text, justification, previous_stock,
                                  resulting_stock
                             from stock_movements where reverses_movement_id is not null and product_id = %L$$, :'rice'),
    format($$values ('exit_reversal', 4::numeric, %L, 'Devolvido à loja', 19::numeric, 23::numeric)$$,
           :'rice_exit'::jsonb ->> 'id'),
    'an exit reversal records the same quantity against the exit');
select ok((select reversed_at is not null from stock_movements where id = (:'rice_exit'::jsonb ->> 'id')::uuid),
    'and marks the exit as reversed');

-- Cancelling an entry: stock, cost and money come back.
select cancel_stock_entry(:'paid_cash', ' Devolvido ao fornecedor ');
select results_eq(format($$select e.status, e.justification, e.canceled_at is not null, m.status, m.reversed_at is not null
                             from stock_entries e join financial_movements m on m.reference_id = e.id
                            where e.id = %L$$, :'paid_cash'),
    $$values ('canceled', 'Devolvido ao fornecedor', true, 'reversed', true)$$,
    'a cancelled entry keeps its justification and its outflow is reversed');
select cancel_stock_entry((:'termed'::jsonb ->> 'id')::uuid, 'Pedido errado');
select results_eq(format($$select status, canceled_at is not null from accounts_payable where stock_entry_id = %L
                           order by series_index$$, :'termed'::jsonb ->> 'id'),
    $$values ('canceled', true), ('canceled', true), ('canceled', true)$$,
    'a cancelled entry cancels its pending payables');
select is((select current_stock from products where id = :'rice'), 8::numeric, 'cancelled entries leave the stock');

-- What the cancellations refuse, leaving everything as it was.
select create_stock_entry(:'rice', 1, 2, null, '2025-01-10T12:00:00', null) ->> 'id' as closed_entry \gset
reset role;
insert into financial_closings (organization_id, period_start, period_end, total_in, total_out, balance)
values (:'org', '2025-01-01 03:00Z', '2025-03-01 02:59:59Z', 0, 2, -2);
update accounts_payable set status = 'paid', paid_at = now() where stock_entry_id = :'fraction' and series_index = 1;
select tap.sign_in('37a00000-0000-4000-8000-00000000000a');
select create_stock_entry(:'cheese', 1, 2, null, null, null) ->> 'id' as spent_entry \gset
select from create_stock_exit(:'cheese', 0.5, :'kitchen', null, null);
create temporary table refused_cancel (label text, call text, code text) on commit drop;
insert into refused_cancel values
    ('an entry cancelled already', format($$select cancel_stock_entry(%L, 'De novo')$$, :'paid_cash'), 'ERR_INVALID_STATUS'),
    ('an entry without justification', format($$select cancel_stock_entry(%L, '  ')$$, :'free'), 'ERR_JUSTIFICATION_REQUIRED'),
    ('an entry whose goods are gone', format($$select cancel_stock_entry(%L, 'Vendido')$$, :'spent_entry'),
     'ERR_INSUFFICIENT_STOCK'),
    ('an entry with a paid payable', format($$select cancel_stock_entry(%L, 'Pago')$$, :'fraction'),
     'ERR_ENTRY_HAS_PAID_PAYABLES'),
    ('an entry whose outflow lies in a closed period', format($$select cancel_stock_entry(%L, 'Fechado')$$, :'closed_entry'),
     'ERR_PERIOD_CLOSED'),
    ('an entry dated inside a closed period', format($$select create_stock_entry(%L, 1, 2, null, '2025-02-10T12:00:00', null)$$,
     :'rice'), 'ERR_PERIOD_CLOSED'),
    ('an exit reversed already', format($$select cancel_stock_exit(%L, 'De novo')$$, :'rice_exit'::jsonb ->> 'id'),
     'ERR_INVALID_STATUS'),
    ('an exit without justification', format($$select cancel_stock_exit(%L, null)$$, :'rice_exit'::jsonb ->> 'id'),
     'ERR_JUSTIFICATION_REQUIRED'),
    ('an adjustment', format($$select cancel_stock_exit(%L, 'Não é saída')$$, :'gain'), 'ERR_INVALID_STATUS');
grant select on refused_cancel to authenticated;
reset role;
create temporary view stock_rows as
    select 'products' as source, to_jsonb(x)::text as r from products x where organization_id = :'org'
    union all select 'entries', to_jsonb(x)::text from stock_entries x where organization_id = :'org'
    union all select 'movements', to_jsonb(x)::text from stock_movements x where organization_id = :'org'
    union all select 'layers', to_jsonb(x)::text from stock_cost_layers x where organization_id = :'org'
    union all select 'consumptions', to_jsonb(x)::text from stock_layer_consumptions x where organization_id = :'org'
    union all select 'payables', to_jsonb(x)::text from accounts_payable x where organization_id = :'org'
    union all select 'money', to_jsonb(x)::text from financial_movements x where organization_id = :'org';
create temporary table stock_before on commit drop as select source, r from stock_rows;
select tap.sign_in('37a00000-0000-4000-8000-00000000000a');
select throws_ok(call, 'P0001', code, 'refused: ' || label) from refused_cancel order by label;
reset role;
select set_eq('select source, r from stock_rows', 'select source, r from stock_before',
              'a refused cancellation changes no stock, cost or money');

-- Every call leaves one audit row, by its author.
select results_eq(format($$select action, count(*)::int from audit_logs
                           where organization_id = %L and entity in ('stock_entries', 'stock_movements')
                           group by action order by action$$, :'org'),
    $$values ('stock_adjustment_create', 2), ('stock_entry_cancel', 2), ('stock_entry_create', 8),
             ('stock_exit_cancel', 1), ('stock_exit_create', 2)$$,
    'each stock procedure writes one audit row');
select is_empty(format($$select 1 from stock_entries e join profiles p on p.id = e.created_by
                          where e.organization_id = %L and p.name <> 'Ana'$$, :'org'),
    'entries record their author');

-- Permissions.
create temporary table guarded_call (label text, call text) on commit drop;
insert into guarded_call values
    ('create_stock_entry', format('select create_stock_entry(%L, 1, 1, null, null, null)', :'rice')),
    ('create_stock_exit', format('select create_stock_exit(%L, 1, %L, null, null)', :'rice', :'kitchen')),
    ('create_stock_adjustment', format($$select create_stock_adjustment(%L, 1, 'Contagem', null, null)$$, :'rice')),
    ('cancel_stock_entry', format($$select cancel_stock_entry(%L, 'Motivo')$$, :'free')),
    ('cancel_stock_exit', format($$select cancel_stock_exit(%L, 'Motivo')$$, gen_random_uuid()));
grant select on guarded_call to authenticated;
select tap.sign_in('37a00000-0000-4000-8000-00000000000c');
select throws_ok(call, 'P0001', 'ERR_PERMISSION_DENIED', label || ' needs its code') from guarded_call order by label;
select tap.sign_in('37a00000-0000-4000-8000-00000000000e');
select throws_ok(format($$select create_stock_entry(%L, 1, 10, null, null, null, true, '{0}', '2025-04-01')$$, :'rice'),
    'P0001', 'ERR_PERMISSION_DENIED', 'an entry with payables needs manage_payable as well');
select lives_ok(format('select create_stock_entry(%L, 1, 10, null, null, null)', :'rice'),
    'register_entries alone books an entry with its outflow');

-- Another organization's rows.
create temporary table cross_call (label text, call text, code text) on commit drop;
insert into cross_call values
    ('an entry of another organization''s product', format('select create_stock_entry(%L, 1, 1, null, null, null)',
     :'other_product'), 'ERR_NOT_FOUND'),
    ('an entry from another organization''s supplier', format('select create_stock_entry(%L, 1, 1, %L, null, null)',
     :'rice', :'other_supplier'), 'ERR_SUPPLIER_NOT_FOUND'),
    ('an exit of another organization''s product', format('select create_stock_exit(%L, 1, %L, null, null)',
     :'other_product', :'kitchen'), 'ERR_NOT_FOUND'),
    ('an exit to another organization''s sector', format('select create_stock_exit(%L, 1, %L, null, null)',
     :'rice', :'other_sector'), 'ERR_SECTOR_INVALID'),
    ('an adjustment of another organization''s product', format($$select create_stock_adjustment(%L, 1, 'Contagem', null, null)$$,
     :'other_product'), 'ERR_NOT_FOUND'),
    ('cancelling another organization''s entry', format($$select cancel_stock_entry(%L, 'Motivo')$$, :'free'),
     'ERR_NOT_FOUND'),
    ('cancelling another organization''s exit', format($$select cancel_stock_exit(%L, 'Motivo')$$,
     :'rice_exit'::jsonb ->> 'id'), 'ERR_NOT_FOUND');
grant select on cross_call to authenticated;
select tap.sign_in('37a00000-0000-4000-8000-00000000000a');
select throws_ok(call, 'P0001', code, label || ' is refused')
from cross_call where label not like 'cancelling%' order by label;
select tap.sign_in('37a00000-0000-4000-8000-00000000000b');
select throws_ok(call, 'P0001', code, label || ' is refused')
from cross_call where label like 'cancelling%' order by label;

select * from finish();
rollback;
