-- What goods cost as they move through the stock procedures: averages, FIFO layers, layers
-- written in one transaction, cancelled purchases and opening stock without a price.
begin;
set local search_path = tap, public;
select plan(15);

insert into auth.users (id, email) values ('37b00000-0000-4000-8000-00000000000a', 'ana@stock-costs-procedures.test');
select tap.sign_in('37b00000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Custos Estoque', 'Ana');
insert into withdrawal_sectors (name, organization_id)
select 'Consumo', organization_id from profiles where auth_user_id = '37b00000-0000-4000-8000-00000000000a';
select id as sector from withdrawal_sectors where name = 'Consumo' \gset
\set un 00000000-0000-4000-8000-000000000001
-- A product's layers, oldest first, for the signed-in member who may not read them.
reset role;
create function pg_temp.layers_of(p_product uuid)
returns table (unit_cost numeric, remaining numeric)
language sql security definer set search_path = '' as $$
    select l.unit_cost, l.remaining from public.stock_cost_layers l where l.product_id = p_product order by l.received_at, l.seq
$$;
select tap.sign_in('37b00000-0000-4000-8000-00000000000a');

-- Average: two purchases at 10 and 30 average 20, and an exit is costed at the average.
select create_product('Média', null, null, null, :'un', 0, 50, 0, null) ->> 'id' as avg \gset
select from create_stock_entry(:'avg', 10, 10, null, '2025-01-01T08:00:00', null);
select create_stock_entry(:'avg', 10, 30, null, '2025-01-02T08:00:00', null) ->> 'id' as avg_b \gset
select results_eq(format('select current_stock, avg_cost from products where id = %L', :'avg'),
    $$values (20::numeric, 20::numeric)$$, 'two purchases at different costs average them');
select is((create_stock_exit(:'avg', 5, :'sector', null, null) ->> 'unit_cost')::numeric, 20::numeric,
    'an exit under the average method is costed at the average');
-- Cancelling B leaves the five units of A: worth 10 each, not (15 × 20 − 10 × 30) / 5 = 0.
select cancel_stock_entry(:'avg_b', 'Devolvida');
select results_eq(format('select current_stock, avg_cost from products where id = %L', :'avg'),
    $$values (5::numeric, 10::numeric)$$, 'a cancelled purchase leaves the average of the goods still on hand');
select results_eq(format('select sum(unit_cost * remaining) from pg_temp.layers_of(%L)', :'avg'),
    $$values (50::numeric)$$, 'and layers worth what those goods cost');

-- FIFO: an exit spanning two layers pays each at its price.
select create_product('Fila', null, null, null, :'un', 0, 50, 0, null) ->> 'id' as fifo \gset
select from set_product_cost_method(:'fifo', 'fifo');
select from create_stock_entry(:'fifo', 10, 10, null, '2025-01-01T08:00:00', null);
select create_stock_entry(:'fifo', 10, 30, null, '2025-01-02T08:00:00', null) ->> 'id' as fifo_b \gset
select from create_stock_entry(:'fifo', 10, 50, null, '2025-01-03T08:00:00', null);
select create_stock_exit(:'fifo', 15, :'sector', null, null) as fifo_exit \gset
select results_eq(format($$select (%L::jsonb ->> 'unit_cost')::numeric, (%L::jsonb ->> 'total_cost')::numeric$$,
                         :'fifo_exit', :'fifo_exit'),
    $$values (16.6667, 250.00)$$, 'a FIFO exit of 15 costs 10 units at 10 and 5 at 30');
-- Cancelling B takes its 5 remaining units and 5 more from C, recording the draw.
select cancel_stock_entry(:'fifo_b', 'Devolvida');
select results_eq(format('select unit_cost, remaining from pg_temp.layers_of(%L)', :'fifo'),
    $$values (10::numeric, 0::numeric), (30::numeric, 0::numeric), (50::numeric, 5::numeric)$$,
    'a cancelled purchase empties its layer and draws what it lacks from the oldest other layer');
select results_eq(format('select current_stock, avg_cost from products where id = %L', :'fifo'),
    $$values (5::numeric, 50::numeric)$$, 'the average follows the layers left');
-- Reversing the exit: A gets its 10 back, and the 5 taken from B go to C, whence the
-- cancellation drew them. The layers are worth what A and C cost, and B holds nothing.
select cancel_stock_exit((:'fifo_exit'::jsonb ->> 'id')::uuid, 'Voltou');
select results_eq(format('select unit_cost, remaining from pg_temp.layers_of(%L)', :'fifo'),
    $$values (10::numeric, 10::numeric), (30::numeric, 0::numeric), (50::numeric, 10::numeric)$$,
    'goods coming back skip the cancelled purchase''s layer');
select results_eq(format('select sum(unit_cost * remaining), sum(remaining) from pg_temp.layers_of(%L)', :'fifo'),
    $$values (600::numeric, 20::numeric)$$, 'the layers hold the stock at what the remaining purchases cost');

-- Layers written in one transaction share their instant; they still go out in the order written.
select create_product('Mesma hora', null, null, null, :'un', 0, 50, 0, null) ->> 'id' as same_time \gset
select from set_product_cost_method(:'same_time', 'fifo');
select count(create_stock_entry(:'same_time', 1, c, null, null, null)) from generate_series(1, 5) c;
select is((create_stock_exit(:'same_time', 4, :'sector', null, null) ->> 'unit_cost')::numeric, 2.5::numeric,
    'receipts of the same instant are consumed in the order they were written: (1 + 2 + 3 + 4) / 4');
select results_eq(format('select unit_cost from pg_temp.layers_of(%L) where remaining > 0', :'same_time'),
    $$values (5::numeric)$$, 'and the last one written is what remains');

-- An adjustment gain comes in at the average and leaves it; a loss goes out oldest first.
select create_stock_adjustment(:'avg', 8, 'Achados no depósito', null, null) ->> 'id' as gain \gset
select results_eq(format('select current_stock, avg_cost from products where id = %L', :'avg'),
    $$values (8::numeric, 10::numeric)$$, 'a gain keeps the average');
select is((create_stock_adjustment(:'fifo', 15, 'Quebra', null, null) ->> 'unit_cost')::numeric, 10::numeric,
    'a loss under FIFO is costed at the oldest layer');

-- Opening stock without a purchase price costs 0 under both methods, in its layer and its average;
-- later purchases average with it.
select create_product('Sem preço', null, null, null, :'un', 0, 50, 10, null) ->> 'id' as open_avg \gset
select create_product('Sem preço FIFO', null, null, null, :'un', 0, 50, 10, null) ->> 'id' as open_fifo \gset
select from set_product_cost_method(:'open_fifo', 'fifo');
select results_eq(format($$select p.avg_cost, l.unit_cost from products p join pg_temp.layers_of(p.id) l on true
                           where p.id in (%L, %L)$$, :'open_avg', :'open_fifo'),
    $$values (0::numeric, 0::numeric), (0::numeric, 0::numeric)$$,
    'opening stock without a price is costed 0 in its layer and its average, whatever the method');
select count(create_stock_entry(p, 10, 20, null, null, null)) from unnest(array[:'open_avg', :'open_fifo']::uuid[]) p;
select results_eq(format('select avg_cost from products where id in (%L, %L)', :'open_avg', :'open_fifo'),
    $$values (10::numeric), (10::numeric)$$, 'and a purchase averages with it alike under both methods');

select * from finish();
rollback;
