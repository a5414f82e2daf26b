-- Sales through their procedures: the prices and totals stored, the stock and cost taken, the money
-- booked, installments, retries, cancellations, payment methods, permissions and other
-- organizations' rows.
begin;
set local search_path = tap, public;
select plan(82);

insert into auth.users (id, email) values
    ('5a1e0000-0000-4000-8000-00000000000a', 'ana@sales.test'),
    ('5a1e0000-0000-4000-8000-00000000000c', 'nina@sales.test'),
    ('5a1e0000-0000-4000-8000-00000000000d', 'davi@sales.test'),
    ('5a1e0000-0000-4000-8000-00000000000b', 'bruno@sales.test');
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Vendas', 'Ana');
reset role;
select id as org from organizations where name = 'Loja Vendas' \gset
-- Davi sells but may not cancel; Nina holds no code.
insert into organization_invitations (organization_id, email, name, permission_codes) values
    (:'org', 'davi@sales.test', 'Davi', array['register_sales']),
    (:'org', 'nina@sales.test', 'Nina', array[]::text[]);
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000d');
select accept_invitation();
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000c');
select accept_invitation();

\set un 00000000-0000-4000-8000-000000000001
\set kg 00000000-0000-4000-8000-000000000002
-- Camiseta: average cost 20 from its opening stock. Caneca: FIFO, 5 @ 4 then 5 @ 6, 5 % off.
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000a');
select create_product('Camiseta', null, null, null, :'un', 0, 50, 10, 20) ->> 'id' as shirt \gset
select create_product('Caneca', null, null, null, :'un', 0, 10.10, 0, null) ->> 'id' as mug \gset
select create_product('Queijo', null, null, null, :'kg', 0, 40, 2, 30) ->> 'id' as cheese \gset
select create_product('Antigo', null, null, null, :'un', 0, 5, 3, 1) ->> 'id' as old_product \gset
select from set_product_status(:'old_product', 'inactive');
select from create_stock_entry(:'mug', 5, 4, null, null, null);
select from create_stock_entry(:'mug', 5, 6, null, null, null);
select from set_product_cost_method(:'mug', 'fifo');
select from create_promotion_v2('Canecas 5%', 'percent', 5, true, now() - interval '1 day', null, false,
                                array[:'mug'::uuid]);
select create_service('Instalação', 30, 12, null, null, null) as installation \gset
select create_service('Consultoria', 100, 0, null, null, null) as consulting \gset
select create_service('Taxa', 0.05, 0, null, null, null) as fee \gset
select create_service('Suspenso', 10, 0, null, null, null) as paused \gset
select from set_service_status(:'paused', 'inactive');

-- Bruno's organization, whose rows Ana's sales must not reach.
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000b');
select create_own_organization('Loja Vizinha', 'Bruno');
select create_product('Feijão', null, null, null, :'un', 0, 8, 5, 2) ->> 'id' as other_product \gset
select create_service('Frete', 15, 0, null, null, null) as other_service \gset
reset role;
select id as other_org from organizations where name = 'Loja Vizinha' \gset
insert into customers (organization_id, name) values (:'org', 'Cliente Fiel'), (:'other_org', 'Cliente Vizinho');
select id as customer from customers where organization_id = :'org' \gset
select id as other_customer from customers where organization_id = :'other_org' \gset
-- Credit: 1,025 % for exactly 2 installments (the first band wins), 2,49 % from 2 to 12.
update payment_methods
   set interest_config = '[{"min": 2, "max": 2, "rate": 1.025}, {"min": 2, "max": 12, "rate": 2.49}]'
 where organization_id = :'org' and code = 'credit';
select id as credit from payment_methods where organization_id = :'org' and code = 'credit' \gset
select id as other_credit from payment_methods where organization_id = :'other_org' and code = 'credit' \gset

-- Payment methods.
select results_eq(format($$select code, label, active, is_system, is_credit, max_installments::int
                             from payment_methods where organization_id = %L order by code$$, :'other_org'),
    $$values ('cash', 'Dinheiro', true, true, false, 1), ('credit', 'Crédito', true, true, true, 12),
             ('debit', 'Débito', true, true, false, 1), ('other', 'Outros', true, true, false, 1),
             ('pending', 'Pagamento pendente', true, true, false, 1), ('pix', 'PIX', true, true, false, 1),
             ('transfer', 'Transferência', true, true, false, 1)$$,
    'a new organization starts with the seven system methods');
select is_empty($$select o.id from organizations o
                  where (select count(*) from payment_methods m where m.organization_id = o.id and m.is_system) <> 7$$,
    'every organization, older ones included, holds the seven system methods');
select lives_ok(format('select app_private.seed_organization_defaults(%L)', :'org'), 'seeding again is harmless');
select results_eq(format($$select count(*)::int, (select interest_config from payment_methods
                                                   where organization_id = %1$L and code = 'credit')
                             from payment_methods where organization_id = %1$L$$, :'org'),
    $$values (7, '[{"min": 2, "max": 2, "rate": 1.025}, {"min": 2, "max": 12, "rate": 2.49}]'::jsonb)$$,
    'and neither adds a method nor resets one the shop configured');

-- What create_sale refuses, before anything is written.
create temporary table refused_sale (label text, args text, code text) on commit drop;
insert into refused_sale
select label, format('%L, null, %L, null, %s, %L', items, coalesce(method, 'cash'), coalesce(discount, '0'), due), code
from (values
    ('no lines', '[]', null, null, null, 'ERR_SALE_ITEMS_REQUIRED'),
    ('lines that are no array', '{"product_id": "x"}', null, null, null, 'ERR_SALE_ITEMS_REQUIRED'),
    ('a line naming a product and a service',
     format('[{"product_id": "%s", "service_id": "%s", "quantity": 1}]', :'shirt', :'installation'), null, null, null,
     'ERR_INVALID_VALUES'),
    ('a line naming neither', '[{"quantity": 1}]', null, null, null, 'ERR_INVALID_VALUES'),
    ('a line whose id is no uuid', '[{"product_id": "camiseta", "quantity": 1}]', null, null, null, 'ERR_INVALID_VALUES'),
    ('a quantity of 0', format('[{"product_id": "%s", "quantity": 0}]', :'shirt'), null, null, null, 'ERR_INVALID_VALUES'),
    ('a quantity given as text', format('[{"product_id": "%s", "quantity": "1"}]', :'shirt'), null, null, null,
     'ERR_INVALID_VALUES'),
    ('a fractional quantity of a whole-number unit', format('[{"product_id": "%s", "quantity": 1.5}]', :'shirt'),
     null, null, null, 'ERR_INVALID_VALUES'),
    ('a negative line discount', format('[{"product_id": "%s", "quantity": 1, "discount": -1}]', :'shirt'),
     null, null, null, 'ERR_INVALID_VALUES'),
    ('a line discount above the line', format('[{"product_id": "%s", "quantity": 1, "discount": 50.01}]', :'shirt'),
     null, null, null, 'ERR_INVALID_VALUES'),
    ('a sale discount above the gross total', format('[{"product_id": "%s", "quantity": 1}]', :'shirt'),
     null, '50.01', null, 'ERR_INVALID_VALUES'),
    ('a negative sale discount', format('[{"product_id": "%s", "quantity": 1}]', :'shirt'), null, '-1', null,
     'ERR_INVALID_VALUES'),
    ('a negative total (line discounted to 0, then 10 off the sale)',
     format('[{"product_id": "%s", "quantity": 1, "discount": 50}]', :'shirt'), null, '10', null, 'ERR_INVALID_VALUES'),
    ('two lines of one product above its stock', format('[{"product_id": "%1$s", "quantity": 6}, {"product_id": "%1$s", "quantity": 5}]',
     :'shirt'), null, null, null, 'ERR_INSUFFICIENT_STOCK'),
    ('an inactive product', format('[{"product_id": "%s", "quantity": 1}]', :'old_product'), null, null, null,
     'ERR_PRODUCT_INACTIVE'),
    ('an unknown product', format('[{"product_id": "%s", "quantity": 1}]', gen_random_uuid()), null, null, null,
     'ERR_NOT_FOUND'),
    ('an inactive service', format('[{"service_id": "%s", "quantity": 1}]', :'paused'), null, null, null,
     'ERR_INVALID_VALUES'),
    ('an unknown payment code', format('[{"service_id": "%s", "quantity": 1}]', :'installation'), 'cheque', null, null,
     'ERR_INVALID_VALUES'),
    ('a pending sale without a due date', format('[{"service_id": "%s", "quantity": 1}]', :'installation'), 'pending',
     null, null, 'ERR_DUE_DATE_REQUIRED'),
    ('a pending sale with an unreadable due date', format('[{"service_id": "%s", "quantity": 1}]', :'installation'),
     'pending', null, 'amanhã', 'ERR_INVALID_VALUES'),
    ('another organization''s product', format('[{"product_id": "%s", "quantity": 1}]', :'other_product'), null, null,
     null, 'ERR_NOT_FOUND'),
    ('another organization''s service', format('[{"service_id": "%s", "quantity": 1}]', :'other_service'), null, null,
     null, 'ERR_NOT_FOUND')
) t (label, items, method, discount, due, code);
insert into refused_sale values
    ('another organization''s customer',
     format('''[{"service_id": "%s", "quantity": 1}]'', %L, ''cash'', null, 0, null', :'installation', :'other_customer'),
     'ERR_NOT_FOUND');
grant select on refused_sale to authenticated;
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000a');
select throws_ok(format('select create_sale(%s)', args), 'P0001', code, 'create_sale refuses ' || label)
from refused_sale order by label;
reset role;
select is((select count(*)::int from sales where organization_id = :'org')
          + (select count(*)::int from stock_movements where organization_id = :'org' and origin = 'sale')
          + (select count(*)::int from financial_movements where organization_id = :'org' and origin = 'sale'), 0,
    'a refused sale writes nothing');

-- The mixed cart: 2 Camisetas at 50 less 5,005 (5,01); 3 Canecas at 10,10 − 5 % = 9,595 → 9,60;
-- one Instalação at 30; the sale 8,705 (8,71) off, on credit in 4 installments.
-- Gross 100 + 28,80 + 30 = 158,80; total 94,99 + 28,80 + 30 − 8,71 = 145,08;
-- cost 2 × 20 + 3 × 4 (the oldest layer) + 12 = 64,00; interest 145,08 × 2,49 % = 3,61.
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000a');
select create_sale(format('[{"product_id": "%s", "quantity": 2, "discount": 5.005},
                            {"product_id": "%s", "quantity": 3},
                            {"service_id": "%s", "quantity": 1}]', :'shirt', :'mug', :'installation')::jsonb,
                   :'customer', 'credit', ' Entregar sexta ', 8.705, null) as mixed \gset
select (:'mixed'::jsonb ->> 'id') as mixed_id \gset
select is((:'mixed'::jsonb) - array['id', 'organization_id', 'customer_id', 'created_by', 'sold_at', 'created_at',
                                    'updated_at', 'sale_items'],
    jsonb_build_object('customer_name_snapshot', 'Cliente Fiel', 'status', 'completed', 'payment_method', 'credit',
                       'due_date', null, 'gross_total', 158.80, 'discount', 8.71, 'total', 145.08,
                       'total_cost', 64.00, 'installments_count', null, 'interest_amount', 0,
                       'installment_total', null, 'notes', 'Entregar sexta', 'cancel_justification', null,
                       'canceled_at', null, 'request_id', null, 'customer', jsonb_build_object('name', 'Cliente Fiel'),
                       'seller', jsonb_build_object('name', 'Ana', 'photo_path', null),
                       'sale_installments', '[]'::jsonb),
    'the sale comes back with its totals, customer and seller as the detail page reads them');
select results_eq(format($$select line_number::int, line_type, quantity, unit_price, discount, subtotal, unit_cost,
                                  service_name_snapshot, coalesce(product ->> 'name', service ->> 'name')
                             from jsonb_to_recordset(%L::jsonb) as l (line_number int, line_type text, quantity numeric,
                                  unit_price numeric, discount numeric, subtotal numeric, unit_cost numeric,
                                  service_name_snapshot text, product jsonb, service jsonb)$$,
                         :'mixed'::jsonb -> 'sale_items'),
    $$values (1, 'product', 2::numeric, 50.00, 5.01, 94.99, 20.0000, null, 'Camiseta'),
             (2, 'product', 3::numeric, 9.60, 0.00, 28.80, 4.0000, null, 'Caneca'),
             (3, 'service', 1::numeric, 30.00, 0.00, 30.00, 12.0000, 'Instalação', 'Instalação')$$,
    'each line is priced here (the promotion rounded half away from zero), in cart order, with its frozen cost');
select is((:'mixed'::jsonb ->> 'created_by')::uuid, '5a1e0000-0000-4000-8000-00000000000a'::uuid,
    'the seller is the caller''s auth user');

-- Sold at 22:00 of 31 January, local time: due on the last day of the shorter months.
reset role;
update sales set sold_at = '2025-02-01 01:00Z' where id = :'mixed_id';
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000a');
select create_sale_installments(:'mixed_id', :'credit', 4, 145.08);
reset role;
select results_eq(format($$select installments_count::int, interest_amount, installment_total from sales where id = %L$$,
                         :'mixed_id'),
    $$values (4, 3.61, 148.69)$$, 'the schedule stores the interest of its band on the sale');
select results_eq(format($$select n.installment_number, n.total_installments, n.amount, n.due_date, n.status,
                                  n.paid_at is not null
                             from jsonb_to_recordset(app_private.sale_json(%L) -> 'sale_installments')
                                  as n (installment_number int, total_installments int, amount numeric, due_date date,
                                        status text, paid_at timestamptz)$$, :'mixed_id'),
    $$values (1, 4, 37.17, '2025-02-28'::date, 'paid', true), (2, 4, 37.17, '2025-03-31'::date, 'paid', true),
             (3, 4, 37.17, '2025-04-30'::date, 'paid', true), (4, 4, 37.18, '2025-05-31'::date, 'paid', true)$$,
    'four monthly installments add up to the total with interest, the last taking the rounding; the card '
    'operator settles them, so they are paid with the posted income');
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000a');
select results_eq(format($$select m.movement_type, m.amount, m.status, m.payment_method, m.description,
                                  m.customer_name_snapshot, c.system_key
                             from financial_movements m join financial_categories c on c.id = m.category_id
                            where m.reference_id = %L$$, :'mixed_id'),
    $$values ('in', 148.69, 'posted', 'credit', 'Venda — Cliente Fiel', 'Cliente Fiel', 'sales')$$,
    'the sale books one posted income of what the customer pays');

select results_eq(format($$select current_stock, avg_cost from products where id in (%L, %L) order by name$$,
                         :'shirt', :'mug'),
    $$values (8::numeric, 20.0000), (7::numeric, 5.0000)$$, 'the goods leave stock; the averages stay');
select results_eq(format($$select type, origin, quantity, previous_stock, resulting_stock, unit_cost, total_cost
                             from stock_movements where reference_id = %L order by product_id = %L$$,
                         :'mixed_id', :'mug'),
    $$values ('sale', 'sale', 2::numeric, 10::numeric, 8::numeric, 20.0000, 40.00),
             ('sale', 'sale', 3::numeric, 10::numeric, 7::numeric, 4.0000, 12.00)$$,
    'each product line is a sale movement with its cost');

-- Four more Canecas under FIFO: 2 @ 4 left in the oldest layer, then 2 @ 6.
select create_sale(format('[{"product_id": "%s", "quantity": 4}]', :'mug')::jsonb, null, 'cash', null, 0, null)
    as fifo \gset
select results_eq(format($$select (%L::jsonb -> 'sale_items' -> 0 ->> 'unit_cost')::numeric,
                                  (%L::jsonb ->> 'total_cost')::numeric, %L::jsonb -> 'customer'$$,
                         :'fifo', :'fifo', :'fifo'),
    $$values (5.0000, 20.00, 'null'::jsonb)$$,
    'a FIFO line crossing two layers costs what it took from each; an anonymous sale has no customer');

-- Half a kilo of Queijo, two Instalações with 10 off; a pending sale due on 10 May (local).
select create_sale(format('[{"product_id": "%s", "quantity": 0.5}, {"service_id": "%s", "quantity": 2, "discount": 10}]',
                          :'cheese', :'installation')::jsonb,
                   :'customer', 'pending', null, 0, '2025-05-10T03:00:00.000Z') as pending \gset
select (:'pending'::jsonb ->> 'id') as pending_id \gset
select results_eq(format($$select s.total, s.due_date, m.status, m.amount, m.due_date, m.payment_method
                             from sales s join financial_movements m on m.reference_id = s.id where s.id = %L$$,
                         :'pending_id'),
    $$values (70.00, '2025-05-10'::date, 'pending', 70.00, '2025-05-10'::date, 'pending')$$,
    'a pending sale books a pending income due on the local day it names');

-- "pending" stays accepted when its row is switched off; other codes need an active row.
reset role;
update payment_methods set active = false where organization_id = :'org' and code in ('pending', 'debit');
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000a');
select lives_ok(format($$select create_sale('[{"service_id": "%s", "quantity": 1}]', null, 'pending', null, 0,
                                            '2025-06-01T03:00:00Z')$$, :'consulting'),
    'a pending sale is accepted while the "pending" method is inactive');
select throws_ok(format($$select create_sale('[{"service_id": "%s", "quantity": 1}]', null, 'debit', null, 0, null)$$,
                        :'consulting'),
    'P0001', 'ERR_INVALID_VALUES', 'an inactive method is refused');

-- Interest on R$ 100,00 at 1,025 % is 1,025 → 1,03.
select create_sale(format('[{"service_id": "%s", "quantity": 1}]', :'consulting')::jsonb, null, 'credit', null, 0, null)
    ->> 'id' as hundred \gset
select create_sale_installments(:'hundred', :'credit', 2, 100);
select results_eq(format($$select s.interest_amount, s.installment_total, array_agg(n.amount order by n.installment_number)
                             from sales s join sale_installments n on n.sale_id = s.id where s.id = %L
                            group by s.id$$, :'hundred'),
    $$values (1.03, 101.03, array[50.52, 50.51])$$,
    'interest at half a cent rounds away from zero, and so do the shares (50,515 → 50,52; the last 50,51)');

-- What create_sale_installments refuses.
select create_sale(format('[{"service_id": "%s", "quantity": 1}]', :'fee')::jsonb, null, 'credit', null, 0, null)
    ->> 'id' as tiny \gset
select create_sale(format('[{"service_id": "%s", "quantity": 3}]', :'fee')::jsonb, null, 'credit', null, 0, null)
    ->> 'id' as small \gset
create temporary table refused_schedule (label text, args text, code text) on commit drop;
insert into refused_schedule values
    ('a sale paid in cash', format('%L, %L, 2, 20', :'fifo'::jsonb ->> 'id', :'credit'), 'ERR_INVALID_VALUES'),
    ('a total other than the sale''s', format('%L, %L, 2, 0.06', :'tiny', :'credit'), 'ERR_INVALID_VALUES'),
    ('a count of 1', format('%L, %L, 1, 0.05', :'tiny', :'credit'), 'ERR_INVALID_VALUES'),
    ('a count above the method''s maximum', format('%L, %L, 13, 0.05', :'tiny', :'credit'), 'ERR_INVALID_VALUES'),
    ('R$ 0,05 in 7 (the last would be -0,01)', format('%L, %L, 7, 0.05', :'tiny', :'credit'), 'ERR_INVALID_VALUES'),
    ('R$ 0,15 in 10 (shares of 0,02, the last -0,03)', format('%L, %L, 10, 0.15', :'small', :'credit'),
     'ERR_INVALID_VALUES'),
    ('another organization''s method', format('%L, %L, 2, 0.05', :'tiny', :'other_credit'), 'ERR_INVALID_VALUES'),
    ('a sale with its schedule already', format('%L, %L, 3, 145.08', :'mixed_id', :'credit'), 'ERR_INVALID_STATUS'),
    ('an unknown sale', format('%L, %L, 2, 1', gen_random_uuid(), :'credit'), 'ERR_NOT_FOUND');
grant select on refused_schedule to authenticated;
select throws_ok(format('select create_sale_installments(%s)', args), 'P0001', code,
                 'create_sale_installments refuses ' || label)
from refused_schedule order by label;
select is((select count(*)::int from sale_installments where sale_id in (:'tiny', :'small')), 0,
    'a refused schedule writes nothing');

-- A retried request sells once.
select create_sale(format('[{"product_id": "%s", "quantity": 1}]', :'shirt')::jsonb, null, 'pix', null, 0, null,
                   '5a1e0000-0000-4000-8000-0000000000e1') ->> 'id' as first_try \gset
select is(create_sale(format('[{"product_id": "%s", "quantity": 1}]', :'shirt')::jsonb, null, 'pix', null, 0, null,
                      '5a1e0000-0000-4000-8000-0000000000e1') ->> 'id', :'first_try',
    'a repeated request id returns the stored sale');
select results_eq(format($$select (select current_stock from products where id = %L),
                                  (select count(*)::int from financial_movements where reference_id = %L)$$,
                         :'shirt', :'first_try'),
    $$values (7::numeric, 1)$$, 'and the stock falls and the money is booked once');

-- service_totals sums completed sales: the mixed cart (30 − 12) and the pending one (50 − 24).
select is(service_totals(:'installation'),
    '[{"total_sales": 2, "total_revenue": 80.00, "total_profit": 44.00}]'::jsonb,
    'service_totals counts the completed sales of a service');

-- Cancelling the mixed cart: the goods return to the layers they left, the money is reversed and
-- the installments cancelled.
select cancel_sale(:'mixed_id', ' Cliente desistiu ');
reset role;
select results_eq(format($$select status, cancel_justification, canceled_at is not null from sales where id = %L$$,
                         :'mixed_id'),
    $$values ('canceled', 'Cliente desistiu', true)$$, 'a cancelled sale keeps its justification');
select results_eq(format($$select current_stock, avg_cost from products where id in (%L, %L) order by name$$,
                         :'shirt', :'mug'),
    $$values (9::numeric, 20.0000), (6::numeric, 4.5000)$$,
    'the stock comes back, at the cost it left with');
select results_eq(format($$select l.unit_cost, l.remaining from stock_cost_layers l where l.product_id = %L
                            and l.remaining > 0 order by l.received_at, l.seq$$, :'mug'),
    $$values (4.0000, 3::numeric), (6.0000, 3::numeric)$$, 'into the layer the goods were taken from');
select results_eq(format($$select type, quantity, justification, reverses_movement_id is not null from stock_movements
                            where reference_id = %L and type = 'sale_reversal' order by product_id = %L$$,
                         :'mixed_id', :'mug'),
    $$values ('sale_reversal', 2::numeric, 'Cliente desistiu', true), ('sale_reversal', 3::numeric, 'Cliente desistiu', true)$$,
    'each product line gets a reversal movement');
select results_eq(format($$select m.status, m.reversed_at is not null, (select array_agg(distinct n.status)
                             from sale_installments n where n.sale_id = %1$L)
                             from financial_movements m where m.reference_id = %1$L$$, :'mixed_id'),
    $$values ('reversed', true, array['canceled'])$$, 'the income is reversed and the installments cancelled');
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000a');
select is(service_totals(:'installation'),
    '[{"total_sales": 1, "total_revenue": 50.00, "total_profit": 26.00}]'::jsonb,
    'a cancelled sale leaves service_totals');
select cancel_sale(:'pending_id', 'Não veio buscar');
select results_eq(format($$select status, reversed_at is not null from financial_movements where reference_id = %L$$,
                         :'pending_id'),
    $$values ('canceled', true)$$, 'a pending income is cancelled with its sale');

-- Lines and installments are keyed by their position: the server orders an embedded array by its
-- primary key, and heap order changes as rows are updated.
select col_is_pk('sale_items', array['sale_id', 'line_number'], 'sale lines are keyed by their cart position');
select col_is_pk('sale_installments', array['sale_id', 'installment_number'],
    'installments are keyed by their number');
-- Lines and installments stay in order after their rows were updated (a cancellation, a deleted
-- service).
select from delete_service(:'installation');
reset role;
select results_eq(format($$select array(select (l ->> 'line_number')::int from jsonb_array_elements(j -> 'sale_items') l),
                                  array(select (n ->> 'installment_number')::int
                                          from jsonb_array_elements(j -> 'sale_installments') n),
                                  j -> 'sale_items' -> 2 ->> 'service_name_snapshot', j -> 'sale_items' -> 2 -> 'service'
                             from app_private.sale_json(%L) j$$, :'mixed_id'),
    $$values (array[1, 2, 3], array[1, 2, 3, 4], 'Instalação', 'null'::jsonb)$$,
    'lines and installments come back in order, and a deleted service''s line keeps its name');

-- The books balance: every completed sale's money is one posted or pending income of what the
-- customer pays; cancelled sales' money is reversed or cancelled.
reset role;
select is((select sum(coalesce(installment_total, total)) from sales where organization_id = :'org' and status = 'completed'),
          (select sum(m.amount) from financial_movements m join sales s on s.id = m.reference_id
            where m.origin = 'sale' and s.organization_id = :'org' and m.status in ('posted', 'pending')),
    'the books balance: the sales'' totals are the incomes booked for them');
select is_empty(format($$select 1 from sales s join financial_movements m on m.reference_id = s.id
                          where s.organization_id = %L and (s.status = 'canceled') <> (m.status in ('reversed', 'canceled'))$$,
                       :'org'),
    'and exactly the cancelled sales have their money reversed');

-- What cancel_sale refuses, changing nothing.
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000a');
select create_sale(format('[{"product_id": "%s", "quantity": 1}]', :'shirt')::jsonb, null, 'cash', null, 0, null)
    ->> 'id' as closed_sale \gset
reset role;
insert into financial_closings (organization_id, period_start, period_end, total_in, total_out, balance)
values (:'org', now() - interval '1 hour', now() + interval '1 hour', 0, 0, 0);
create temporary view sale_rows as
    select 'sales' as source, to_jsonb(x)::text as r from sales x where organization_id = :'org'
    union all select 'installments', to_jsonb(x)::text from sale_installments x where organization_id = :'org'
    union all select 'products', to_jsonb(x)::text from products x where organization_id = :'org'
    union all select 'movements', to_jsonb(x)::text from stock_movements x where organization_id = :'org'
    union all select 'layers', to_jsonb(x)::text from stock_cost_layers x where organization_id = :'org'
    union all select 'money', to_jsonb(x)::text from financial_movements x where organization_id = :'org';
create temporary table sale_before on commit drop as select source, r from sale_rows;
create temporary table refused_cancel (label text, call text, code text) on commit drop;
insert into refused_cancel values
    ('a sale cancelled already', format($$select cancel_sale(%L, 'De novo')$$, :'mixed_id'), 'ERR_INVALID_STATUS'),
    ('a blank justification', format($$select cancel_sale(%L, '  ')$$, :'first_try'), 'ERR_JUSTIFICATION_REQUIRED'),
    ('a sale whose money lies in a closed period', format($$select cancel_sale(%L, 'Fechado')$$, :'closed_sale'),
     'ERR_PERIOD_CLOSED'),
    ('an unknown sale', format($$select cancel_sale(%L, 'Motivo')$$, gen_random_uuid()), 'ERR_NOT_FOUND');
grant select on refused_cancel to authenticated;
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000a');
select throws_ok(call, 'P0001', code, 'cancel_sale refuses ' || label) from refused_cancel order by label;
reset role;
select set_eq('select source, r from sale_rows', 'select source, r from sale_before',
              'a refused cancellation changes no sale, stock or money');
delete from financial_closings where organization_id = :'org';

-- A product named by a sale line is history.
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000a');
select create_product('Fantasma', null, null, null, :'un', 0, 1, 0, null) ->> 'id' as ghost \gset
reset role;
with s as (insert into sales (organization_id, created_by, payment_method, gross_total, total)
           values (:'org', '5a1e0000-0000-4000-8000-00000000000a', 'cash', 1, 1) returning id)
insert into sale_items (organization_id, sale_id, line_number, line_type, product_id, quantity, unit_price, subtotal)
select :'org', id, 1, 'product', :'ghost', 1, 1, 1 from s;
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000a');
select throws_ok(format('select delete_product(%L)', :'ghost'), 'P0001', 'ERR_PRODUCT_HAS_HISTORY',
    'a product sold cannot be deleted');

-- Audit.
reset role;
select results_eq(format($$select action, count(*)::int, count(justification)::int from audit_logs
                           where organization_id = %L and entity = 'sales' group by action order by action$$, :'org'),
    $$values ('sale_cancel', 2, 2), ('sale_create', 9, 0), ('sale_installments_create', 2, 0)$$,
    'every sale, schedule and cancellation leaves one audit row; cancellations with their justification');

-- Permissions.
create temporary table guarded_call (label text, call text, who text) on commit drop;
insert into guarded_call values
    ('create_sale', format($$select create_sale('[{"service_id": "%s", "quantity": 1}]', null, 'cash', null, 0, null)$$,
     :'consulting'), 'Nina'),
    ('create_sale_installments', format('select create_sale_installments(%L, %L, 2, 0.05)', :'tiny', :'credit'), 'Nina'),
    ('cancel_sale', format($$select cancel_sale(%L, 'Motivo')$$, :'first_try'), 'Nina'),
    ('cancel_sale without cancel_sales', format($$select cancel_sale(%L, 'Motivo')$$, :'first_try'), 'Davi');
grant select on guarded_call to authenticated;
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000c');
select throws_ok(call, 'P0001', 'ERR_PERMISSION_DENIED', label || ' needs its code') from guarded_call
where who = 'Nina' order by label;
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000d');
select throws_ok(call, 'P0001', 'ERR_PERMISSION_DENIED', label || ' is refused') from guarded_call
where who = 'Davi' order by label;
select lives_ok(format($$select create_sale('[{"service_id": "%s", "quantity": 1}]', null, 'cash', null, 0, null)$$,
                       :'consulting'), 'register_sales alone sells');

-- Another organization's sales, and reads of every sales table.
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000b');
select throws_ok(format($$select cancel_sale(%L, 'Motivo')$$, :'first_try'), 'P0001', 'ERR_NOT_FOUND',
    'cancelling another organization''s sale is refused');
select throws_ok(format('select create_sale_installments(%L, %L, 2, 0.05)', :'tiny', :'other_credit'), 'P0001',
    'ERR_NOT_FOUND', 'scheduling another organization''s sale is refused');
select results_eq($$select (select count(*) from payment_methods)::int, (select count(*) from sales)::int,
                           (select count(*) from sale_items)::int, (select count(*) from sale_installments)::int$$,
    $$values (7, 0, 0, 0)$$, 'another organization reads its own methods and none of these sales, lines or installments');
select tap.sign_in('5a1e0000-0000-4000-8000-00000000000c');
select results_eq($$select (select count(*) from payment_methods)::int, (select count(*) from sales)::int,
                           (select count(*) from sale_items)::int, (select count(*) from sale_installments)::int$$,
    $$values (7, 11, 14, 6)$$, 'a member without any code reads the organization''s sales, lines and installments');

select * from finish();
rollback;
