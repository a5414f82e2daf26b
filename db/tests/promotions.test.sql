-- Promotions: what the writes refuse, the list the page shows (order, names, literal search), and
-- the price the winning promotion gives a product at an instant.
begin;
set local search_path = tap, public;
select plan(43);

insert into auth.users (id, email) values ('25c00000-0000-4000-8000-00000000000a', 'ana@promotions.test');
select tap.sign_in('25c00000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Promoções', 'Ana');
reset role;
select id as org from organizations where name = 'Loja Promoções' \gset
\set un 00000000-0000-4000-8000-000000000001

select tap.sign_in('25c00000-0000-4000-8000-00000000000a');
select create_product('Zeta', null, null, null, :'un', 0, 100, 0, null) ->> 'id' as zeta \gset
select create_product('Alfa', null, null, null, :'un', 0, 100, 0, null) ->> 'id' as alfa \gset

-- Refused writes.
create temporary table refused_promotion (label text, args text, code text) on commit drop;
insert into refused_promotion values
    ('an empty name', $$' ', 'value', 1, true, null, null, true, null$$, 'ERR_NAME_REQUIRED'),
    ('a name over 120 characters', format($$%L, 'value', 1, true, null, null, true, null$$, repeat('n', 121)), 'ERR_INVALID_VALUES'),
    ('an unknown discount type', $$'P', 'fixed', 1, true, null, null, true, null$$, 'ERR_INVALID_VALUES'),
    ('a percent of 0', $$'P', 'percent', 0, true, null, null, true, null$$, 'ERR_INVALID_VALUES'),
    ('a percent above 100', $$'P', 'percent', 100.001, true, null, null, true, null$$, 'ERR_INVALID_VALUES'),
    ('a value of 0', $$'P', 'value', 0, true, null, null, true, null$$, 'ERR_INVALID_VALUES'),
    ('no discount value', $$'P', 'value', null, true, null, null, true, null$$, 'ERR_INVALID_VALUES'),
    ('a limited promotion without a start', $$'P', 'value', 1, false, null, '2026-02-01Z', true, null$$, 'ERR_INVALID_VALUES'),
    ('an end before the start', $$'P', 'value', 1, false, '2026-02-01Z', '2026-01-31Z', true, null$$, 'ERR_INVALID_VALUES'),
    ('an unlimited promotion with an end', $$'P', 'value', 1, true, '2026-01-01Z', '2026-02-01Z', true, null$$, 'ERR_INVALID_VALUES'),
    ('all products and a product list', format($$'P', 'value', 1, true, null, null, true, array[%L]::uuid[]$$, :'alfa'), 'ERR_INVALID_VALUES'),
    ('neither all products nor a list', $$'P', 'value', 1, true, null, null, false, null$$, 'ERR_INVALID_VALUES'),
    ('neither all products nor a non-empty list', $$'P', 'value', 1, true, null, null, false, '{}'$$, 'ERR_INVALID_VALUES'),
    ('an unknown product', format($$'P', 'value', 1, true, null, null, false, array[%L]::uuid[]$$, gen_random_uuid()), 'ERR_NOT_FOUND');
grant select on refused_promotion to authenticated;
select throws_ok(format('select create_promotion_v2(%s)', args), 'P0001', code, 'create_promotion_v2 refuses ' || label)
from refused_promotion order by label;
select lives_ok($$select create_promotion_v2('Tudo grátis', 'percent', 100, true, null, null, true, null)$$,
    'a discount of 100 percent is accepted');

-- Names, links and the older shape in the list.
select create_promotion_v2(' Dupla ', 'value', 5, false, '2026-01-01Z', null, false,
                           array[:'zeta', :'alfa', :'zeta']::uuid[]) as pair \gset
reset role;
insert into promotions (id, organization_id, name, product_id, promo_price, discount_value, created_at)
values ('25c00000-0000-4000-8000-0000000000d1', :'org', 'Antiga', :'zeta', 77, null, '2025-01-01Z');
select tap.sign_in('25c00000-0000-4000-8000-00000000000a');
select is(list_promotions_v2('dupla') -> 0 -> 'product_names', '["Alfa", "Zeta"]'::jsonb,
    'product_names lists the linked products by name, each once');
select is(jsonb_array_length(list_promotions_v2('dupla') -> 0 -> 'promotion_products'), 2,
    'promotion_products lists each linked product once');
select is(list_promotions_v2('dupla') -> 0 ->> 'name', 'Dupla', 'the name is stored trimmed');
select is(list_promotions_v2('antiga') -> 0 -> 'product_names', '["Zeta"]'::jsonb,
    'a promotion of the older shape names its one product');
select update_promotion_v2('25c00000-0000-4000-8000-0000000000d1', 'Antiga', 'percent', 10, true, null, null, false,
                           array[:'alfa']::uuid[]);
select results_eq($$select product_id, promo_price, discount_type, discount_value from promotions where name = 'Antiga'$$,
    $$values (null::uuid, null::numeric, 'percent', 10::numeric)$$,
    'editing a promotion of the older shape turns it into the newer one');
select is(list_promotions_v2('antiga') -> 0 -> 'promotion_products',
    jsonb_build_array(jsonb_build_object('product_id', :'alfa')), 'and replaces its products with the given ones');

-- Search: accents ignored, `%`, `_` and `\` literal.
create temporary table searched on commit drop as
select create_promotion_v2(name, 'value', 1, true, null, null, true, null)
from unnest(array['Leve 50% off', 'Leve 500 off', 'Dia_dos_pais', 'Dia dos pais', 'Promoção Inverno', 'C:\ofertas']) name;
create temporary table search_case (term text, names text[]) on commit drop;
insert into search_case values
    ('50%', array['Leve 50% off']),
    ('a_d', array['Dia_dos_pais']),
    ('\o', array['C:\ofertas']),
    ('PROMOCAO', array['Promoção Inverno']),
    ('  ', null);
grant select on search_case to authenticated;
select is((select array_agg(e ->> 'name' order by e ->> 'name') from jsonb_array_elements(list_promotions_v2(term)) e),
          coalesce(names, (select array_agg(name order by name) from promotions)),
          format('searching %L finds %s', term, coalesce(names::text, 'every promotion')))
from search_case order by term;

-- promotion_price: fixtures with known instants and ids. The promotions above for all products are
-- switched off, so only these compete.
reset role;
update promotions set is_active = false where applies_to_all_products;
insert into products (id, organization_id, name, unit_id, sale_price)
select ('25c00000-0000-4000-8000-0000000001' || n)::uuid, :'org', 'Preço ' || n, :'un', 100
from unnest(array['01', '02', '03', '04', '05', '06', '07', '08', '09']) n;
insert into promotions (id, organization_id, name, discount_type, discount_value, is_unlimited,
                        applies_to_all_products, starts_at, ends_at, is_active, created_at)
values
    -- January: a promotion of all products, newer than the one naming product 01.
    ('25c00000-0000-4000-8000-0000000002a1', :'org', 'Janeiro geral', 'value', 50, false, true,
     '2026-01-01Z', '2026-01-31Z', true, '2026-01-02Z'),
    ('25c00000-0000-4000-8000-0000000002a2', :'org', 'Janeiro 01', 'percent', 10, true, false,
     '2025-12-01Z', null, true, '2025-12-01Z'),
    -- February, product 02: the newer of two wins.
    ('25c00000-0000-4000-8000-0000000002b1', :'org', 'Fevereiro A', 'value', 10, true, false,
     '2026-02-01Z', null, true, '2026-02-01Z'),
    ('25c00000-0000-4000-8000-0000000002b2', :'org', 'Fevereiro B', 'value', 20, true, false,
     '2026-02-01Z', null, true, '2026-02-02Z'),
    -- March, product 03: created at the same instant; the greater id wins (named to sort the other way).
    ('25c00000-0000-4000-8000-0000000002c2', :'org', 'Empate 1', 'value', 2, true, false,
     '2026-03-01Z', null, true, '2026-03-01Z'),
    ('25c00000-0000-4000-8000-0000000002c1', :'org', 'Empate 2', 'value', 1, true, false,
     '2026-03-01Z', null, true, '2026-03-01Z'),
    -- Product 04: a discount above the price; product 05: half a cent; product 06: the period's edges.
    ('25c00000-0000-4000-8000-0000000002d1', :'org', 'Abaixo de zero', 'value', 150, true, false,
     '2026-04-01Z', null, true, '2026-04-01Z'),
    ('25c00000-0000-4000-8000-0000000002e1', :'org', 'Meio centavo', 'percent', 5, true, false,
     '2026-05-01Z', null, true, '2026-05-01Z'),
    ('25c00000-0000-4000-8000-0000000002f1', :'org', 'Junho', 'value', 10, false, false,
     '2026-06-01Z', '2026-06-30Z', true, '2026-05-20Z'),
    -- Product 08: switched off.
    ('25c00000-0000-4000-8000-0000000002f2', :'org', 'Desligada', 'value', 10, true, false,
     '2026-01-01Z', null, false, '2026-01-01Z');
insert into promotion_products (organization_id, promotion_id, product_id) values
    (:'org', '25c00000-0000-4000-8000-0000000002a2', '25c00000-0000-4000-8000-000000000101'),
    (:'org', '25c00000-0000-4000-8000-0000000002b1', '25c00000-0000-4000-8000-000000000102'),
    (:'org', '25c00000-0000-4000-8000-0000000002b2', '25c00000-0000-4000-8000-000000000102'),
    (:'org', '25c00000-0000-4000-8000-0000000002c1', '25c00000-0000-4000-8000-000000000103'),
    (:'org', '25c00000-0000-4000-8000-0000000002c2', '25c00000-0000-4000-8000-000000000103'),
    (:'org', '25c00000-0000-4000-8000-0000000002d1', '25c00000-0000-4000-8000-000000000104'),
    (:'org', '25c00000-0000-4000-8000-0000000002e1', '25c00000-0000-4000-8000-000000000105'),
    (:'org', '25c00000-0000-4000-8000-0000000002f1', '25c00000-0000-4000-8000-000000000106'),
    (:'org', '25c00000-0000-4000-8000-0000000002f2', '25c00000-0000-4000-8000-000000000108');
-- Product 07 keeps the older shape: one product, a fixed price.
insert into promotions (organization_id, name, product_id, promo_price, created_at)
values (:'org', 'Antiga 07', '25c00000-0000-4000-8000-000000000107', 77, '2026-07-01Z');

create temporary table price_case (label text, product text, base numeric, at timestamptz, price numeric) on commit drop;
insert into price_case values
    ('a promotion naming the product beats a newer one for all products', '01', 100, '2026-01-15Z', 90),
    ('a promotion for all products applies to a product without its own', '09', 100, '2026-01-15Z', 50),
    ('the newer of two promotions wins', '02', 100, '2026-02-15Z', 80),
    ('on equal creation instants the greater id wins', '03', 100, '2026-03-15Z', 98),
    ('a discount above the price gives 0', '04', 100, '2026-04-15Z', 0),
    ('half a cent rounds away from zero', '05', 10.10, '2026-05-15Z', 9.60),
    ('the start instant is inside the period', '06', 100, '2026-06-01Z', 90),
    ('the instant before the start is outside', '06', 100, '2026-05-31 23:59:59.999999Z', 100),
    ('the end instant is outside the period', '06', 100, '2026-06-30Z', 100),
    ('the older shape gives its fixed price', '07', 100, '2026-07-15Z', 77),
    ('a switched-off promotion gives nothing', '08', 100, '2026-08-15Z', 100);
select is(app_private.promotion_price(:'org', ('25c00000-0000-4000-8000-000000000' || '1' || product)::uuid, base, at),
          price, label)
from price_case order by label;

select tap.sign_in('25c00000-0000-4000-8000-00000000000a');
select is(list_promotions_v2('empate') -> 0 ->> 'id', '25c00000-0000-4000-8000-0000000002c2',
    'the list shows first the promotion that wins the tie');
select is(list_promotions_v2('fevereiro') -> 0 ->> 'name', 'Fevereiro B', 'the list shows the newest first');

-- Status and deletion.
select set_promotion_status(:'pair', false);
select is((select is_active from promotions where id = :'pair'), false, 'a promotion can be switched off');
select delete_promotion(:'pair');
select is((select count(*)::int from promotion_products where promotion_id = :'pair'), 0,
    'deleting a promotion deletes its product links');
select throws_ok(format('select delete_promotion(%L)', :'pair'), 'P0001', 'ERR_NOT_FOUND',
    'a deleted promotion is not found');
reset role;
select results_eq(format('select action from audit_logs where entity_id = %L order by action', :'pair'),
    $$values ('promotion_create'), ('promotion_delete'), ('promotion_status')$$,
    'each write of the promotion left one audit row');

select * from finish();
rollback;
