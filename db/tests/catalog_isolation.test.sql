-- The catalog of one organization is invisible and untouchable from another, and a member without
-- the codes can read every lookup of its own organization but change nothing.
begin;
set local search_path = tap, public;
select plan(81);

insert into auth.users (id, email) values
    ('25ca0000-0000-4000-8000-00000000000a', 'ana@catalog-isolation.test'),
    ('25ca0000-0000-4000-8000-00000000000b', 'bruno@catalog-isolation.test'),
    ('25ca0000-0000-4000-8000-00000000000c', 'nina@catalog-isolation.test');

-- Loja A holds one row in every catalog table; Nina is a member of Loja A without any code.
select tap.sign_in('25ca0000-0000-4000-8000-00000000000a');
select create_own_organization('Loja A', 'Ana');
reset role;
select id as org_a from organizations where name = 'Loja A' \gset
insert into organization_invitations (organization_id, email, name)
values (:'org_a', 'nina@catalog-isolation.test', 'Nina');
select tap.sign_in('25ca0000-0000-4000-8000-00000000000c');
select accept_invitation();

select tap.sign_in('25ca0000-0000-4000-8000-00000000000a');
insert into product_sectors (name, organization_id) values ('Bebidas', :'org_a');
insert into withdrawal_sectors (name, organization_id) values ('Cozinha', :'org_a');
insert into units (name, symbol, organization_id) values ('Fardo', 'fd', :'org_a');
select id as sector_a from product_sectors \gset
select id as wsector_a from withdrawal_sectors \gset
select id as unit_a from units where not is_system \gset
select create_supplier('Distribuidora Alfa', null, null, null, null, null, null) ->> 'id' as supplier_a \gset
select create_product('Refrigerante', null, '7891000', :'sector_a', :'unit_a', 0, 5, 10, 3) ->> 'id'
    as product_a \gset
select set_product_images(:'product_a', array['products/a.jpg']);
select set_product_suppliers(:'product_a', array[:'supplier_a']::uuid[]);
select from update_product_price(:'product_a', 6, 'Reajuste');
select create_promotion_v2('Verão', 'percent', 10, true, null, null, false, array[:'product_a']::uuid[])
    as promotion_a \gset
reset role;
insert into stock_entries (organization_id, product_id, supplier_id, supplier_name_snapshot, quantity,
                           unit_cost, total_cost)
values (:'org_a', :'product_a', :'supplier_a', 'Distribuidora Alfa', 1, 3, 3);
insert into stock_layer_consumptions (organization_id, layer_id, stock_movement_id, quantity, unit_cost)
select :'org_a', l.id, m.id, 1, 3
from stock_cost_layers l join stock_movements m on m.product_id = l.product_id
where l.product_id = :'product_a';

-- Loja B reuses the barcode of Loja A's product: barcodes are unique per organization only.
select tap.sign_in('25ca0000-0000-4000-8000-00000000000b');
select create_own_organization('Loja B', 'Bruno');
select create_product('Suco', null, '7891000', null, '00000000-0000-4000-8000-000000000001', 0, 4, 0, null)
    ->> 'id' as product_b \gset
select create_supplier('Fornecedor Beta', null, null, null, null, null, null) ->> 'id' as supplier_b \gset
reset role;
select id as org_b from organizations where name = 'Loja B' \gset

-- Everything of Loja A, to show that nothing below changes it.
create temporary view catalog_rows as
    select 'product_sectors' as source, to_jsonb(x) as r from product_sectors x
    union all select 'withdrawal_sectors', to_jsonb(x) from withdrawal_sectors x
    union all select 'units', to_jsonb(x) from units x
    union all select 'suppliers', to_jsonb(x) from suppliers x
    union all select 'products', to_jsonb(x) from products x
    union all select 'product_images', to_jsonb(x) from product_images x
    union all select 'product_suppliers', to_jsonb(x) from product_suppliers x
    union all select 'product_price_history', to_jsonb(x) from product_price_history x
    union all select 'promotions', to_jsonb(x) from promotions x
    union all select 'promotion_products', to_jsonb(x) from promotion_products x
    union all select 'stock_entries', to_jsonb(x) from stock_entries x
    union all select 'stock_movements', to_jsonb(x) from stock_movements x
    union all select 'stock_cost_layers', to_jsonb(x) from stock_cost_layers x
    union all select 'stock_layer_consumptions', to_jsonb(x) from stock_layer_consumptions x
    union all select 'audit_logs', to_jsonb(x) from audit_logs x;
create temporary table catalog_before on commit drop as select source, r::text as r from catalog_rows;

create temporary table member_table (name text) on commit drop;
insert into member_table values ('product_sectors'), ('withdrawal_sectors'), ('units'), ('suppliers'),
    ('products'), ('product_images'), ('product_suppliers'), ('product_price_history'), ('promotions'),
    ('promotion_products'), ('stock_entries'), ('stock_movements');
grant select on member_table to authenticated;

-- Reads. Nina, without any code, reads every lookup of Loja A; Bruno reads none of them.
select tap.sign_in('25ca0000-0000-4000-8000-00000000000c');
select isnt_empty(format('select 1 from %I where organization_id = %L', name, :'org_a'),
                  'a member without any code reads its organization''s ' || name)
from member_table order by name;
select tap.sign_in('25ca0000-0000-4000-8000-00000000000b');
select is_empty(format('select 1 from %I where organization_id = %L', name, :'org_a'),
                'another organization''s ' || name || ' are invisible')
from member_table order by name;
select is((select count(*)::int from units where is_system), 8,
    'the system units are visible to every organization');
select throws_ok('select 1 from stock_cost_layers', '42501', null,
    'cost layers are not readable by members at all');
select throws_ok('select 1 from stock_layer_consumptions', '42501', null,
    'layer consumptions are not readable by members at all');
select is(jsonb_array_length(list_promotions_v2()), 0,
    'the promotion list holds no promotion of another organization');

-- Procedures of Bruno aimed at Loja A's rows find nothing.
create temporary table cross_call (label text, call text, code text) on commit drop;
insert into cross_call values
    ('delete_sector of a product sector', format('select delete_sector(%L, true)', :'sector_a'), 'ERR_NOT_FOUND'),
    ('delete_sector of a withdrawal sector', format('select delete_sector(%L, false)', :'wsector_a'), 'ERR_NOT_FOUND'),
    ('delete_unit', format('select delete_unit(%L)', :'unit_a'), 'ERR_NOT_FOUND'),
    ('update_supplier', format('select update_supplier(%L, ''X Y'', null, null, null, null, null, null)', :'supplier_a'),
     'ERR_SUPPLIER_NOT_FOUND'),
    ('set_supplier_status', format('select set_supplier_status(%L, ''inactive'')', :'supplier_a'), 'ERR_SUPPLIER_NOT_FOUND'),
    ('set_supplier_photo', format('select set_supplier_photo(%L, null)', :'supplier_a'), 'ERR_SUPPLIER_NOT_FOUND'),
    ('delete_supplier_hard', format('select delete_supplier_hard(%L)', :'supplier_a'), 'ERR_SUPPLIER_NOT_FOUND'),
    ('update_product', format('select update_product(%L, ''X'', null, null, null, %L, 0, 6, 3)', :'product_a',
     '00000000-0000-4000-8000-000000000001'), 'ERR_NOT_FOUND'),
    ('set_product_status', format('select set_product_status(%L, ''inactive'')', :'product_a'), 'ERR_NOT_FOUND'),
    ('delete_product', format('select delete_product(%L)', :'product_a'), 'ERR_NOT_FOUND'),
    ('update_product_price', format('select update_product_price(%L, 1, null)', :'product_a'), 'ERR_NOT_FOUND'),
    ('set_product_cost_method', format('select set_product_cost_method(%L, ''fifo'')', :'product_a'), 'ERR_NOT_FOUND'),
    ('set_product_catalog', format('select set_product_catalog(%L, true)', :'product_a'), 'ERR_NOT_FOUND'),
    ('set_product_create_payable', format('select set_product_create_payable(%L, true)', :'product_a'), 'ERR_NOT_FOUND'),
    ('set_product_images', format('select set_product_images(%L, null)', :'product_a'), 'ERR_NOT_FOUND'),
    ('set_product_suppliers', format('select set_product_suppliers(%L, null)', :'product_a'), 'ERR_NOT_FOUND'),
    ('set_product_suppliers with another organization''s supplier',
     format('select set_product_suppliers(%L, array[%L]::uuid[])', :'product_b', :'supplier_a'), 'ERR_SUPPLIER_NOT_FOUND'),
    ('create_product in another organization''s sector',
     format('select create_product(''X'', null, null, %L, %L, 0, 1, 0, null)', :'sector_a',
            '00000000-0000-4000-8000-000000000001'), 'ERR_SECTOR_INVALID'),
    ('create_product with another organization''s unit',
     format('select create_product(''X'', null, null, null, %L, 0, 1, 0, null)', :'unit_a'), 'ERR_UNIT_INVALID'),
    ('create_promotion_v2 with another organization''s product',
     format('select create_promotion_v2(''X'', ''value'', 1, true, null, null, false, array[%L]::uuid[])', :'product_a'),
     'ERR_NOT_FOUND'),
    ('update_promotion_v2', format('select update_promotion_v2(%L, ''X'', ''value'', 1, true, null, null, true, null)',
     :'promotion_a'), 'ERR_NOT_FOUND'),
    ('set_promotion_status', format('select set_promotion_status(%L, false)', :'promotion_a'), 'ERR_NOT_FOUND'),
    ('delete_promotion', format('select delete_promotion(%L)', :'promotion_a'), 'ERR_NOT_FOUND');
grant select on cross_call to authenticated;

select tap.sign_in('25ca0000-0000-4000-8000-00000000000b');
select throws_ok(call, 'P0001', code, label || ' of another organization is not found')
from cross_call order by label;
with changed as (update product_sectors set name = 'Tomado' where id = :'sector_a' returning 1)
select is(count(*)::int, 0, 'renaming another organization''s product sector updates no row') from changed;
with changed as (update withdrawal_sectors set status = 'inactive' where id = :'wsector_a' returning 1)
select is(count(*)::int, 0, 'switching another organization''s withdrawal sector updates no row') from changed;
with changed as (update units set name = 'Tomada' where id = :'unit_a' returning 1)
select is(count(*)::int, 0, 'renaming another organization''s unit updates no row') from changed;
select throws_ok(format('insert into product_sectors (name, organization_id) values (''Intrusa'', %L)', :'org_a'),
    '42501', null, 'a sector cannot be inserted into another organization');

-- Nina holds no code: every write is refused with the code, and reads still work.
create temporary table refused_call (label text, call text) on commit drop;
insert into refused_call values
    ('a direct product sector insert', format('insert into product_sectors (name, organization_id) values (''N'', %L)', :'org_a')),
    ('a direct withdrawal sector insert', format('insert into withdrawal_sectors (name, organization_id) values (''N'', %L)', :'org_a')),
    ('a direct unit insert', format('insert into units (name, organization_id) values (''N'', %L)', :'org_a')),
    ('delete_sector', format('select delete_sector(%L, true)', :'sector_a')),
    ('delete_unit', format('select delete_unit(%L)', :'unit_a')),
    ('create_supplier', 'select create_supplier(''Novo'', null, null, null, null, null, null)'),
    ('update_supplier', format('select update_supplier(%L, ''X Y'', null, null, null, null, null, null)', :'supplier_a')),
    ('set_supplier_status', format('select set_supplier_status(%L, ''inactive'')', :'supplier_a')),
    ('set_supplier_photo', format('select set_supplier_photo(%L, null)', :'supplier_a')),
    ('delete_supplier_hard', format('select delete_supplier_hard(%L)', :'supplier_a')),
    ('create_product', 'select create_product(''X'', null, null, null, ''00000000-0000-4000-8000-000000000001'', 0, 1, 0, null)'),
    ('update_product', format('select update_product(%L, ''X'', null, null, null, %L, 0, 6, 3)', :'product_a', :'unit_a')),
    ('set_product_status', format('select set_product_status(%L, ''inactive'')', :'product_a')),
    ('delete_product', format('select delete_product(%L)', :'product_a')),
    ('update_product_price', format('select update_product_price(%L, 1, null)', :'product_a')),
    ('set_product_cost_method', format('select set_product_cost_method(%L, ''fifo'')', :'product_a')),
    ('set_product_catalog', format('select set_product_catalog(%L, true)', :'product_a')),
    ('set_product_create_payable', format('select set_product_create_payable(%L, true)', :'product_a')),
    ('set_product_images', format('select set_product_images(%L, null)', :'product_a')),
    ('set_product_suppliers', format('select set_product_suppliers(%L, null)', :'product_a')),
    ('create_promotion_v2', 'select create_promotion_v2(''X'', ''value'', 1, true, null, null, true, null)'),
    ('update_promotion_v2', format('select update_promotion_v2(%L, ''X'', ''value'', 1, true, null, null, true, null)', :'promotion_a')),
    ('set_promotion_status', format('select set_promotion_status(%L, false)', :'promotion_a')),
    ('delete_promotion', format('select delete_promotion(%L)', :'promotion_a'));
grant select on refused_call to authenticated;

select tap.sign_in('25ca0000-0000-4000-8000-00000000000c');
select throws_ok(call, 'P0001', 'ERR_PERMISSION_DENIED', label || ' is refused to a member without the code')
from refused_call order by label;
select is(jsonb_array_length(list_promotions_v2()), 1, 'a member without any code lists the promotions');

-- Loja A's rows and the shared ones (no organization): rows that tests running alongside commit
-- in organizations of their own are no concern here.
reset role;
select set_eq(format('select source, r::text from catalog_rows where coalesce(r ->> ''organization_id'', %L) = %L',
                     :'org_a', :'org_a'),
              format('select source, r from catalog_before where coalesce(r::jsonb ->> ''organization_id'', %L) = %L',
                     :'org_a', :'org_a'),
              'nothing of Loja A changed, and no audit row was written for a refused call');

select * from finish();
rollback;
