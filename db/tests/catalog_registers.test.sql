-- Sectors and units: the direct writes the client makes, their guards and audit rows, the shared
-- system units, and deletion through delete_sector / delete_unit.
begin;
set local search_path = tap, public;
select plan(25);

insert into auth.users (id, email) values
    ('25e90000-0000-4000-8000-00000000000a', 'ana@registers.test'),
    ('25e90000-0000-4000-8000-00000000000d', 'mario@registers.test');

select tap.sign_in('25e90000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Registros', 'Ana');
reset role;
select id as org from organizations where name = 'Loja Registros' \gset
select id as ana_profile from profiles where auth_user_id = '25e90000-0000-4000-8000-00000000000a' \gset
-- Reads after reset role bypass row security, and tests going through the server commit rows of
-- their own while this file runs: those reads name this organization.

-- Mario may manage products, and nothing about sectors or units as such.
insert into organization_invitations (organization_id, email, name, permission_codes)
values (:'org', 'mario@registers.test', 'Mario', array['manage_products']);
select tap.sign_in('25e90000-0000-4000-8000-00000000000d');
select accept_invitation();

-- System units.
select results_eq('select name, symbol, allows_decimal from units order by is_system desc, id',
    $$values ('Unidade', 'un', false), ('Quilograma', 'kg', true), ('Grama', 'g', true),
             ('Litro', 'L', true), ('Mililitro', 'ml', true), ('Metro', 'm', true),
             ('Caixa', 'cx', false), ('Pacote', 'pct', false)$$,
    'a new organization sees the eight system units, Unidade first by id');

-- Direct inserts as the client sends them: trimmed, blank symbol dropped, audited.
select tap.sign_in('25e90000-0000-4000-8000-00000000000a');
insert into product_sectors (name, organization_id) values ('  Bebidas  ', :'org');
insert into withdrawal_sectors (name, organization_id) values ('Cozinha', :'org'), ('Limpeza', :'org');
insert into units (name, symbol, allows_decimal, organization_id) values (' Fardo ', '  ', false, :'org');
select is((select name from product_sectors), 'Bebidas', 'a sector name is stored trimmed');
select results_eq('select name, symbol from units where not is_system',
    $$values ('Fardo', null::text)$$, 'a unit name is trimmed and a blank symbol is no symbol');
select throws_ok(format('insert into product_sectors (name, organization_id) values (''BEBIDAS'', %L)', :'org'),
    '23505', null, 'a sector name differing only in case already exists');
select id as sector from product_sectors \gset
select id as kitchen from withdrawal_sectors where name = 'Cozinha' \gset
select id as cleaning from withdrawal_sectors where name = 'Limpeza' \gset
select id as bale from units where not is_system \gset
update product_sectors set name = 'Bebidas geladas' where id = :'sector';

reset role;
select results_eq(
    format($$select action, entity, profile_id, new_values ->> 'name' from audit_logs
             where organization_id = %L and entity in ('product_sectors', 'withdrawal_sectors', 'units')
             order by action, entity, 4$$, :'org'),
    format($$values ('sector_create', 'product_sectors', %L::uuid, 'Bebidas'),
                    ('sector_create', 'withdrawal_sectors', %1$L, 'Cozinha'),
                    ('sector_create', 'withdrawal_sectors', %1$L, 'Limpeza'),
                    ('sector_update', 'product_sectors', %1$L, 'Bebidas geladas'),
                    ('unit_create', 'units', %1$L, 'Fardo')$$, :'ana_profile'),
    'each direct insert and update leaves one audit row by its author');

-- Permissions of the direct writes: manage_products may create product sectors and units inline,
-- not withdrawal sectors, and edits nothing.
select tap.sign_in('25e90000-0000-4000-8000-00000000000d');
select lives_ok(format('insert into product_sectors (name, organization_id) values (''Padaria'', %L)', :'org'),
    'manage_products creates a product sector from the product form');
select lives_ok(format('insert into units (name, organization_id) values (''Bandeja'', %L)', :'org'),
    'manage_products creates a unit from the product form');
select throws_ok(format('insert into withdrawal_sectors (name, organization_id) values (''Bar'', %L)', :'org'),
    'P0001', 'ERR_PERMISSION_DENIED', 'manage_products does not create withdrawal sectors');
with changed as (update product_sectors set name = 'Outro' where id = :'sector' returning 1)
select is(count(*)::int, 0, 'without manage_sectors a sector update touches no row') from changed;
with changed as (update units set name = 'Outra' where id = :'bale' returning 1)
select is(count(*)::int, 0, 'without manage_units a unit update touches no row') from changed;

-- System units are read-only, even to an administrator.
select tap.sign_in('25e90000-0000-4000-8000-00000000000a');
with changed as (update units set name = 'Peça' where id = '00000000-0000-4000-8000-000000000001' returning 1)
select is(count(*)::int, 0, 'a system unit cannot be renamed') from changed;
select throws_ok('select delete_unit(''00000000-0000-4000-8000-000000000002'')', 'P0001', 'ERR_SYSTEM_RECORD',
    'a system unit cannot be deleted');
select throws_ok(format('insert into units (name, organization_id, is_system) values (''Sistema'', %L, true)', :'org'),
    '42501', null, 'a member cannot create a system unit');
-- A product in the sector and with the unit.
select create_product('Água', null, null, :'sector', :'bale', 0, 2, 0, null) ->> 'id' as product \gset
with changed as (update units set status = 'inactive' where id = :'bale' returning 1)
select is(count(*)::int, 1, 'the organization''s own unit can be switched off') from changed;
select throws_ok(format('select create_product(''Gelo'', null, null, null, %L, 0, 2, 0, null)', :'bale'),
    'P0001', 'ERR_UNIT_INVALID', 'a switched-off unit is not offered to new products');
select throws_ok(format('select delete_unit(%L)', :'bale'), 'P0001', 'ERR_UNIT_IN_USE',
    'a unit used by a product cannot be deleted');
select lives_ok('select delete_unit(id) from units where name = ''Bandeja''', 'an unused unit is deleted');
select is((select count(*)::int from units where name = 'Bandeja'), 0, 'the deleted unit is gone');

select lives_ok(format('select delete_sector(%L, true)', :'sector'), 'a product sector in use is deleted');
select is((select sector_id from products where id = :'product'), null,
    'deleting a product sector clears it from its products');

-- A withdrawal sector named by a movement is history.
reset role;
insert into stock_movements (organization_id, product_id, type, quantity, previous_stock, resulting_stock,
                             withdrawal_sector_id)
values (:'org', :'product', 'exit', 1, 1, 0, :'kitchen');
select tap.sign_in('25e90000-0000-4000-8000-00000000000a');
select throws_ok(format('select delete_sector(%L, false)', :'kitchen'), 'P0001', 'ERR_SECTOR_IN_USE',
    'a withdrawal sector used by a movement cannot be deleted');
select lives_ok(format('select delete_sector(%L, false)', :'cleaning'), 'an unused withdrawal sector is deleted');
select results_eq('select name from withdrawal_sectors', $$values ('Cozinha')$$,
    'only the unused withdrawal sector is gone');
select throws_ok(format('select delete_sector(%L, false)', :'sector'), 'P0001', 'ERR_NOT_FOUND',
    'a product sector id is not a withdrawal sector');

reset role;
select results_eq(
    format($$select action, entity, old_values ->> 'name' from audit_logs
             where organization_id = %L and action in ('sector_delete', 'unit_delete') order by action, entity$$,
           :'org'),
    $$values ('sector_delete', 'product_sectors', 'Bebidas geladas'),
             ('sector_delete', 'withdrawal_sectors', 'Limpeza'), ('unit_delete', 'units', 'Bandeja')$$,
    'each deletion leaves one audit row with the deleted row');

select * from finish();
rollback;
