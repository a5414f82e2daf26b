-- Products: registration rules, opening stock, price changes and their history, the picture and
-- supplier sets, and when a product may be deleted.
begin;
set local search_path = tap, public;
select plan(55);

insert into auth.users (id, email) values
    ('25b00000-0000-4000-8000-00000000000a', 'ana@products.test'),
    ('25b00000-0000-4000-8000-00000000000e', 'edna@products.test');
select tap.sign_in('25b00000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Produtos', 'Ana');
reset role;
select id as org from organizations where name = 'Loja Produtos' \gset
select id as ana_profile from profiles where auth_user_id = '25b00000-0000-4000-8000-00000000000a' \gset
-- Edna edits products but may not change prices.
insert into organization_invitations (organization_id, email, name, permission_codes)
values (:'org', 'edna@products.test', 'Edna', array['edit_products']);
select tap.sign_in('25b00000-0000-4000-8000-00000000000e');
select accept_invitation();
select id as edna_profile from profiles where name = 'Edna' \gset

\set un 00000000-0000-4000-8000-000000000001
\set kg 00000000-0000-4000-8000-000000000002
select tap.sign_in('25b00000-0000-4000-8000-00000000000a');
insert into product_sectors (name, organization_id) values ('Padaria', :'org'), ('Antigo', :'org');
select id as bakery from product_sectors where name = 'Padaria' \gset
select id as old_sector from product_sectors where name = 'Antigo' \gset
update product_sectors set status = 'inactive' where id = :'old_sector';

-- What create_product refuses.
create temporary table refused_product (label text, args text, code text) on commit drop;
insert into refused_product values
    ('an empty name', format($$'  ', null, null, null, %L, 0, 1, 0, null$$, :'un'), 'ERR_NAME_REQUIRED'),
    ('a name over 200 characters', format($$%L, null, null, null, %L, 0, 1, 0, null$$, repeat('p', 201), :'un'), 'ERR_INVALID_VALUES'),
    ('a barcode of three characters', format($$'Pão', null, '123', null, %L, 0, 1, 0, null$$, :'un'), 'ERR_INVALID_VALUES'),
    ('no unit', $$'Pão', null, null, null, null, 0, 1, 0, null$$, 'ERR_UNIT_REQUIRED'),
    ('an unknown unit', format($$'Pão', null, null, null, %L, 0, 1, 0, null$$, gen_random_uuid()), 'ERR_UNIT_INVALID'),
    ('an inactive sector', format($$'Pão', null, null, %L, %L, 0, 1, 0, null$$, :'old_sector', :'un'), 'ERR_SECTOR_INVALID'),
    ('an unknown sector', format($$'Pão', null, null, %L, %L, 0, 1, 0, null$$, gen_random_uuid(), :'un'), 'ERR_SECTOR_INVALID'),
    ('a negative sale price', format($$'Pão', null, null, null, %L, 0, -1, 0, null$$, :'un'), 'ERR_INVALID_VALUES'),
    ('a null sale price', format($$'Pão', null, null, null, %L, 0, null, 0, null$$, :'un'), 'ERR_INVALID_VALUES'),
    ('a null minimum stock', format($$'Pão', null, null, null, %L, null, 1, 0, null$$, :'un'), 'ERR_INVALID_VALUES'),
    ('a negative purchase price', format($$'Pão', null, null, null, %L, 0, 1, 0, -0.01$$, :'un'), 'ERR_INVALID_VALUES'),
    ('a negative opening stock', format($$'Pão', null, null, null, %L, 0, 1, -1, null$$, :'un'), 'ERR_INVALID_VALUES'),
    ('a fractional opening stock of a whole-number unit', format($$'Pão', null, null, null, %L, 0, 1, 1.5, null$$, :'un'),
     'ERR_INVALID_VALUES');
grant select on refused_product to authenticated;
select throws_ok(format('select create_product(%s)', args), 'P0001', code, 'create_product refuses ' || label)
from refused_product order by label;

-- Accent-free search, trimmed texts, defaults.
select create_product(' Pão de Açúcar ', '  ', ' 7890001 ', :'bakery', :'un', 2, 8.5, 0, null) ->> 'id' as plain \gset
select results_eq(
    format('select name, name_search, description, barcode, status, cost_method, show_in_catalog, create_payable, avg_cost
            from products where id = %L', :'plain'),
    $$values ('Pão de Açúcar', 'pao de acucar', null::text, '7890001', 'active', 'avg', false, false, null::numeric)$$,
    'a new product is trimmed, searchable without accents, active, averaged and out of the catalog');
select results_eq($$select name from products where name_search ilike '%acucar%'$$, $$values ('Pão de Açúcar')$$,
    'an accent-free term finds the product');
select is((select count(*)::int from stock_movements where product_id = :'plain'), 0,
    'a product without opening stock has no movement');

-- Barcodes.
select throws_ok(format('select create_product(''Outro'', null, ''7890001'', null, %L, 0, 1, 0, null)', :'un'),
    'P0001', 'ERR_BARCODE_DUPLICATE', 'a barcode is unique in the organization');
select lives_ok(format('select create_product(''Sem código '' || i, null, '' '', null, %L, 0, 1, 0, null) from generate_series(1, 2) i', :'un'),
    'products without barcode do not collide');

-- Opening stock: a movement and a layer, at the purchase price or at 0.
select create_product('Farinha', null, null, :'bakery', :'kg', 0, 6, 12.5, 3.2) ->> 'id' as flour \gset
select create_product('Fermento', null, null, null, :'un', 0, 2, 4, null) ->> 'id' as yeast \gset
select results_eq(format('select current_stock, avg_cost from products where id in (%L, %L) order by name', :'flour', :'yeast'),
    $$values (12.5::numeric, 3.2::numeric), (4::numeric, 0::numeric)$$,
    'opening stock sets the stock and the average at the purchase price, or at 0 without one');
select results_eq(
    format($$select type, origin, quantity, previous_stock, resulting_stock, unit_cost, total_cost, justification,
                    notes, created_by from stock_movements where product_id = %L$$, :'flour'),
    format($$values ('adjustment', 'internal', 12.5::numeric, 0::numeric, 12.5::numeric, 3.2::numeric, 40::numeric,
                     'Estoque inicial', 'Estoque inicial', %L::uuid)$$, :'ana_profile'),
    'opening stock is booked as an adjustment movement by the caller');
reset role;
select results_eq(format('select stock_entry_id, quantity, remaining, unit_cost from stock_cost_layers where product_id = %L', :'flour'),
    $$values (null::uuid, 12.5::numeric, 12.5::numeric, 3.2::numeric)$$,
    'opening stock is one cost layer at the purchase price');

-- Price changes: history only when the price really changes, with the caller as author.
select tap.sign_in('25b00000-0000-4000-8000-00000000000e');
select lives_ok(format('select update_product(%L, ''Pão de Açúcar'', ''Macio'', ''7890001'', %L, %L, 2, 8.50, null)',
                       :'plain', :'bakery', :'un'),
    'an edit that keeps the price needs no price permission');
select throws_ok(format('select update_product(%L, ''Pão de Açúcar'', null, null, null, %L, 2, 9, null)', :'plain', :'un'),
    'P0001', 'ERR_PERMISSION_DENIED', 'an edit that changes the price needs change_sale_price');
select results_eq(format('select description, sale_price from products where id = %L', :'plain'),
    $$values ('Macio', 8.50::numeric)$$, 'the refused edit changed nothing');
select tap.sign_in('25b00000-0000-4000-8000-00000000000a');
select from update_product(:'plain', 'Pão de Açúcar', null, null, null, :'un', 2, 9.99, 1);
select from update_product(:'plain', 'Pão de Açúcar', null, null, null, :'un', 2, 9.99, 1);
select results_eq(format('select old_price, new_price, reason, created_by from product_price_history where product_id = %L', :'plain'),
    format($$values (8.50::numeric, 9.99::numeric, null::text, %L::uuid)$$, :'ana_profile'),
    'update_product writes one history line for one real price change');
select results_eq(format('select description, barcode, sector_id from products where id = %L', :'plain'),
    $$values (null::text, null::text, null::uuid)$$, 'null clears the optional columns');
select is(update_product_price(:'plain', 12.345, '  Reajuste  '),
    jsonb_build_object('product_id', :'plain', 'old_price', 9.99, 'new_price', 12.35),
    'update_product_price rounds half away from zero and returns both prices');
select is(update_product_price(:'plain', 12.35, 'Igual') ->> 'new_price', '12.35', 'the same price again is accepted');
select results_eq(format('select new_price, reason from product_price_history where product_id = %L order by new_price', :'plain'),
    $$values (9.99::numeric, null::text), (12.35::numeric, 'Reajuste')$$,
    'update_product_price writes history only for a real change, with the trimmed reason');
select throws_ok(format('select update_product_price(%L, -1, null)', :'plain'), 'P0001', 'ERR_INVALID_VALUES',
    'a negative price is refused');

-- The product keeps a sector and unit that were switched off since.
update product_sectors set status = 'inactive' where id = :'bakery';
update units set status = 'inactive' where id = :'kg';
reset role;
update units set status = 'inactive' where id = '00000000-0000-4000-8000-000000000002';
select tap.sign_in('25b00000-0000-4000-8000-00000000000a');
select lives_ok(format('select update_product(%L, ''Farinha fina'', null, null, %L, %L, 0, 6, 3.2)', :'flour', :'bakery', :'kg'),
    'an edit keeps the product''s own switched-off sector and unit');
select throws_ok(format('select update_product(%L, ''Farinha fina'', null, null, %L, %L, 0, 6, 3.2)', :'flour', :'old_sector', :'kg'),
    'P0001', 'ERR_SECTOR_INVALID', 'an edit cannot move the product to another switched-off sector');
reset role;
update units set status = 'active' where id = '00000000-0000-4000-8000-000000000002';

-- Pictures: the whole set, in the order given, replaced exactly.
select tap.sign_in('25b00000-0000-4000-8000-00000000000a');
select set_product_images(:'plain', array['/photos/products/c.jpg', 'products/a.jpg', '/products/b.jpg']);
select results_eq(format('select image_path, sort_order from product_images where product_id = %L order by sort_order', :'plain'),
    $$values ('products/c.jpg', 0), ('products/a.jpg', 1), ('products/b.jpg', 2)$$,
    'images are stored normalized, in the order given, the first as cover');
select set_product_images(:'plain', array['products/b.jpg', 'products/d.jpg']);
select results_eq(format('select image_path from product_images where product_id = %L order by sort_order', :'plain'),
    $$values ('products/b.jpg'), ('products/d.jpg')$$, 'a new set replaces the old one exactly');
create temporary table image_case (label text, paths text) on commit drop;
insert into image_case values
    ('four images', $$array['products/1.jpg', 'products/2.jpg', 'products/3.jpg', 'products/4.jpg']$$),
    ('a blank path', $$array['products/1.jpg', ' ']$$),
    ('a path outside products/', $$array['ab/profiles/1.jpg']$$),
    ('a parent segment', $$array['products/../ab/1.jpg']$$),
    ('a question mark', $$array['products/1.jpg?x']$$);
grant select on image_case to authenticated;
select throws_ok(format('select set_product_images(%L, %s)', :'plain', paths), 'P0001', 'ERR_INVALID_VALUES',
                 'set_product_images refuses ' || label)
from image_case order by label;
select set_product_images(:'plain', '{}');
select is((select count(*)::int from product_images where product_id = :'plain'), 0, 'an empty set clears the images');
select set_product_images(:'flour', array['products/f.jpg']);
select set_product_images(:'flour', null);
select is((select count(*)::int from product_images where product_id = :'flour'), 0, 'null clears the images');

-- Suppliers: exactly the given set.
select create_supplier('Moinho', null, null, null, null, null, null) ->> 'id' as mill \gset
select create_supplier('Atacado', null, null, null, null, null, null) ->> 'id' as wholesale \gset
select set_product_suppliers(:'plain', array[:'mill', :'wholesale', :'mill']::uuid[]);
select set_eq(format('select supplier_id from product_suppliers where product_id = %L', :'plain'),
    format('values (%L::uuid), (%L::uuid)', :'mill', :'wholesale'), 'the given suppliers are linked, each once');
select set_product_suppliers(:'plain', array[:'wholesale']::uuid[]);
select set_eq(format('select supplier_id from product_suppliers where product_id = %L', :'plain'),
    format('values (%L::uuid)', :'wholesale'), 'a new set replaces the old one exactly');
select throws_ok(format('select set_product_suppliers(%L, array[%L]::uuid[])', :'plain', gen_random_uuid()),
    'P0001', 'ERR_SUPPLIER_NOT_FOUND', 'an unknown supplier is refused');
select set_product_suppliers(:'plain', null);
select is((select count(*)::int from product_suppliers where product_id = :'plain'), 0, 'null clears the suppliers');

-- Options.
select throws_ok(format('select set_product_status(%L, ''archived'')', :'plain'), 'P0001', 'ERR_INVALID_STATUS',
    'an unknown status is refused');
select throws_ok(format('select set_product_cost_method(%L, ''lifo'')', :'plain'), 'P0001', 'ERR_INVALID_VALUES',
    'an unknown cost method is refused');
select throws_ok(format('select set_product_catalog(%L, null)', :'plain'), 'P0001', 'ERR_INVALID_VALUES',
    'the catalog flag cannot be null');
select set_product_status(:'plain', 'inactive');
select set_product_cost_method(:'plain', 'fifo');
select set_product_catalog(:'plain', true);
select set_product_create_payable(:'plain', true);
select results_eq(format('select status, cost_method, show_in_catalog, create_payable from products where id = %L', :'plain'),
    $$values ('inactive', 'fifo', true, true)$$, 'status, cost method and flags are stored');

-- Deletion: stock, then any history, keeps a product.
select throws_ok(format('select delete_product(%L)', :'yeast'), 'P0001', 'ERR_PRODUCT_HAS_STOCK',
    'a product with stock cannot be deleted');
reset role;
update products set current_stock = 0 where id = :'yeast';
select tap.sign_in('25b00000-0000-4000-8000-00000000000a');
select throws_ok(format('select delete_product(%L)', :'yeast'), 'P0001', 'ERR_PRODUCT_HAS_HISTORY',
    'its opening stock movement is history');
select throws_ok(format('select delete_product(%L)', :'plain'), 'P0001', 'ERR_PRODUCT_HAS_HISTORY',
    'a price change is history');
select create_product('Efêmero', null, null, null, :'un', 0, 1, 0, null) ->> 'id' as fleeting \gset
select set_product_images(:'fleeting', array['products/e.jpg']);
select set_product_suppliers(:'fleeting', array[:'mill']::uuid[]);
select lives_ok(format('select delete_product(%L)', :'fleeting'), 'a product that never moved is deleted');
select is((select count(*)::int from product_images where product_id = :'fleeting')
          + (select count(*)::int from product_suppliers where product_id = :'fleeting'), 0,
    'its images and supplier links go with it');

-- One audit row per successful write.
reset role;
select results_eq(
    format($$select action, count(*)::int from audit_logs where entity = 'products' and entity_id = %L
             group by action order by action$$, :'plain'),
    $$values ('product_catalog', 1), ('product_cost_method', 1), ('product_create', 1), ('product_create_payable', 1),
             ('product_images', 3), ('product_price_update', 2), ('product_status', 1), ('product_suppliers', 3),
             ('product_update', 3)$$,
    'every successful write of the product left exactly one audit row');

select * from finish();
rollback;
