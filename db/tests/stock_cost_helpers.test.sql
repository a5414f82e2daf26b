-- The cost bookkeeping under every writer of stock: layers in, layers consumed oldest first under
-- both methods, the cost each method records, and reversals that give layers back.
begin;
set local search_path = tap, public;
select plan(16);

insert into auth.users (id, email) values ('25d00000-0000-4000-8000-00000000000a', 'ana@stock-costs.test');
select tap.sign_in('25d00000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Custos', 'Ana');
reset role;
select id as org from organizations where name = 'Loja Custos' \gset
-- Reads after reset role bypass row security, and tests going through the server commit rows of
-- their own while this file runs: those reads name this organization.

-- Two products received alike, one costed by FIFO and one by average.
insert into products (id, organization_id, name, unit_id, sale_price, cost_method) values
    ('25d00000-0000-4000-8000-000000000f1f', :'org', 'Pelo FIFO', '00000000-0000-4000-8000-000000000001', 10, 'fifo'),
    ('25d00000-0000-4000-8000-000000000a1a', :'org', 'Pela média', '00000000-0000-4000-8000-000000000001', 10, 'avg');
select app_private.apply_stock_in(p, 10, 2, null, '2026-01-01Z'),
       app_private.apply_stock_in(p, 10, 4, null, '2026-01-02Z')
from unnest(array['25d00000-0000-4000-8000-000000000f1f', '25d00000-0000-4000-8000-000000000a1a']::uuid[]) p;
select results_eq($$select current_stock, avg_cost from products where organization_id = $$ || quote_literal(:'org')
                  || ' order by name',
    $$values (20::numeric, 3::numeric), (20::numeric, 3::numeric)$$,
    'receipts add stock and average their costs');

-- An exit of 15 from each: the movement exists first, the helper consumes and prices it.
insert into stock_movements (id, organization_id, product_id, type, quantity, previous_stock, resulting_stock,
                             withdrawal_sector_id)
select m, :'org', p, 'adjustment', -15, 20, 5, null
from (values ('25d00000-0000-4000-8000-0000000001f1'::uuid, '25d00000-0000-4000-8000-000000000f1f'::uuid),
             ('25d00000-0000-4000-8000-0000000001a1', '25d00000-0000-4000-8000-000000000a1a')) v (m, p);
select is(app_private.apply_stock_out('25d00000-0000-4000-8000-000000000f1f', 15, '25d00000-0000-4000-8000-0000000001f1'),
    2.6667, 'FIFO costs the exit at the layers it consumed: (10 × 2 + 5 × 4) / 15');
select is(app_private.apply_stock_out('25d00000-0000-4000-8000-000000000a1a', 15, '25d00000-0000-4000-8000-0000000001a1'),
    3.0000, 'the average method costs the exit at the average');
select results_eq($$select p.name, l.remaining from stock_cost_layers l join products p on p.id = l.product_id
                    where l.organization_id = $$ || quote_literal(:'org') || ' order by p.name, l.received_at',
    $$values ('Pela média', 0::numeric), ('Pela média', 5::numeric), ('Pelo FIFO', 0::numeric), ('Pelo FIFO', 5::numeric)$$,
    'both methods consume the oldest layers first');
select results_eq($$select c.quantity, c.unit_cost from stock_layer_consumptions c
                    where c.stock_movement_id = '25d00000-0000-4000-8000-0000000001f1' order by c.unit_cost$$,
    $$values (10::numeric, 2::numeric), (5::numeric, 4::numeric)$$,
    'each consumed layer is recorded against the movement');
select results_eq($$select current_stock, avg_cost from products where id = '25d00000-0000-4000-8000-000000000f1f'$$,
    $$values (5::numeric, 3::numeric)$$, 'an exit lowers the stock and leaves the average');
select throws_ok($$select app_private.apply_stock_out('25d00000-0000-4000-8000-000000000f1f', 5.001,
                                                      '25d00000-0000-4000-8000-0000000001f1')$$,
    'P0001', 'ERR_INSUFFICIENT_STOCK', 'more than the stock cannot go out');

-- The FIFO exit comes back.
update stock_movements set unit_cost = 2.6667 where id = '25d00000-0000-4000-8000-0000000001f1';
select app_private.return_stock('25d00000-0000-4000-8000-000000000f1f', '25d00000-0000-4000-8000-0000000001f1', 15);
select results_eq($$select remaining from stock_cost_layers where product_id = '25d00000-0000-4000-8000-000000000f1f'
                    order by received_at$$,
    $$values (10::numeric), (10::numeric)$$, 'a reversal gives each layer back what the movement took');
select results_eq($$select current_stock, avg_cost from products where id = '25d00000-0000-4000-8000-000000000f1f'$$,
    $$values (20::numeric, 2.75::numeric)$$,
    'the average takes the goods back at the cost they left with: (5 × 3 + 15 × 2.6667) / 20');

-- A partial return gives back what was consumed last first.
insert into stock_movements (id, organization_id, product_id, type, quantity, previous_stock, resulting_stock)
values ('25d00000-0000-4000-8000-0000000002f1', :'org', '25d00000-0000-4000-8000-000000000f1f', 'adjustment', -15, 20, 5);
select app_private.apply_stock_out('25d00000-0000-4000-8000-000000000f1f', 15, '25d00000-0000-4000-8000-0000000002f1');
select app_private.return_stock('25d00000-0000-4000-8000-000000000f1f', '25d00000-0000-4000-8000-0000000002f1', 5);
select results_eq($$select remaining from stock_cost_layers where product_id = '25d00000-0000-4000-8000-000000000f1f'
                    order by received_at$$,
    $$values (0::numeric), (10::numeric)$$, 'a partial return refills the layer consumed last');

-- Stock without layers (registered before costing existed): costed at the average, and given back
-- as a new layer.
insert into products (id, organization_id, name, unit_id, sale_price, cost_method, current_stock, avg_cost)
values ('25d00000-0000-4000-8000-000000000b0b', :'org', 'Sem camadas', '00000000-0000-4000-8000-000000000001', 10,
        'fifo', 5, 1.5);
insert into stock_movements (id, organization_id, product_id, type, quantity, previous_stock, resulting_stock)
values ('25d00000-0000-4000-8000-0000000003b1', :'org', '25d00000-0000-4000-8000-000000000b0b', 'adjustment', -2, 5, 3);
select is(app_private.apply_stock_out('25d00000-0000-4000-8000-000000000b0b', 2, '25d00000-0000-4000-8000-0000000003b1'),
    1.5000, 'a part no layer covers is costed at the average');
update stock_movements set unit_cost = 1.5 where id = '25d00000-0000-4000-8000-0000000003b1';
select app_private.return_stock('25d00000-0000-4000-8000-000000000b0b', '25d00000-0000-4000-8000-0000000003b1', 2);
select results_eq($$select quantity, remaining, unit_cost from stock_cost_layers
                    where product_id = '25d00000-0000-4000-8000-000000000b0b'$$,
    $$values (2::numeric, 2::numeric, 1.5::numeric)$$, 'what no layer covered comes back as a layer at its cost');

-- With nothing in stock the average restarts at the new receipt's cost.
insert into products (id, organization_id, name, unit_id, sale_price, current_stock, avg_cost)
values ('25d00000-0000-4000-8000-000000000c0c', :'org', 'Zerado', '00000000-0000-4000-8000-000000000001', 10, 0, 9);
select app_private.apply_stock_in('25d00000-0000-4000-8000-000000000c0c', 4, 2.5, null, now());
select results_eq($$select current_stock, avg_cost from products where id = '25d00000-0000-4000-8000-000000000c0c'$$,
    $$values (4::numeric, 2.5::numeric)$$, 'a receipt into empty stock restarts the average');
insert into products (id, organization_id, name, unit_id, sale_price)
values ('25d00000-0000-4000-8000-000000000d0d', :'org', 'Novo', '00000000-0000-4000-8000-000000000001', 10);
select app_private.apply_stock_in('25d00000-0000-4000-8000-000000000d0d', 3, 0, null, now());
select is((select avg_cost from products where id = '25d00000-0000-4000-8000-000000000d0d'), 0::numeric,
    'a first receipt at cost 0 sets an average of 0');
select throws_ok($$select app_private.apply_stock_out('25d00000-0000-4000-8000-000000000d0d', 0, gen_random_uuid())$$,
    'P0001', 'ERR_INVALID_VALUES', 'a quantity of 0 does not go out');
select throws_ok($$select app_private.return_stock('25d00000-0000-4000-8000-000000000d0d', gen_random_uuid(), -1)$$,
    'P0001', 'ERR_INVALID_VALUES', 'a negative quantity does not come back');

select * from finish();
rollback;
