-- Suppliers: what create_supplier and update_supplier accept, the document rules, the photo
-- folder, and a hard deletion that leaves history its name.
begin;
set local search_path = tap, public;
select plan(41);

insert into auth.users (id, email) values
    ('25f10000-0000-4000-8000-00000000000a', 'ana@suppliers.test'),
    ('25f10000-0000-4000-8000-00000000000b', 'bruno@suppliers.test'),
    ('25f10000-0000-4000-8000-00000000000d', 'mario@suppliers.test');
select tap.sign_in('25f10000-0000-4000-8000-00000000000b');
select create_own_organization('Loja Vizinha', 'Bruno');
select tap.sign_in('25f10000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Fornecedores', 'Ana');
reset role;
select id as org from organizations where name = 'Loja Fornecedores' \gset
insert into organization_invitations (organization_id, email, name, permission_codes)
values (:'org', 'mario@suppliers.test', 'Mario', array['manage_products']);
select tap.sign_in('25f10000-0000-4000-8000-00000000000d');
select accept_invitation();

-- Documents: the check digits decide; punctuation is dropped; blank is no document.
create temporary table document_case (label text, typed text, stored text, code text) on commit drop;
insert into document_case values
    ('a valid CPF', '52998224725', '52998224725', null),
    ('a valid CPF with its punctuation', '390.533.447-05', '39053344705', null),
    ('a valid CNPJ', '11.222.333/0001-81', '11222333000181', null),
    ('an empty document', '', null, null),
    ('a blank document', '   ', null, null),
    ('a CPF with a wrong check digit', '52998224724', null, 'ERR_DOCUMENT_INVALID'),
    ('a CNPJ with a wrong check digit', '11222333000182', null, 'ERR_DOCUMENT_INVALID'),
    ('a CPF of one repeated digit', '111.111.111-11', null, 'ERR_DOCUMENT_INVALID'),
    ('a CNPJ of one repeated digit', '00000000000000', null, 'ERR_DOCUMENT_INVALID'),
    ('twelve digits', '123456789012', null, 'ERR_DOCUMENT_INVALID'),
    ('letters among the digits', '5299822472x5', null, 'ERR_DOCUMENT_INVALID');
grant select on document_case to authenticated;

select tap.sign_in('25f10000-0000-4000-8000-00000000000a');
select is(create_supplier('Fornecedor ' || label, null, typed, null, null, null, null) ->> 'document', stored,
          label || ' is stored as ' || coalesce(stored, 'no document'))
from document_case where code is null order by label;
select throws_ok(format('select create_supplier(''Recusado'', null, %L, null, null, null, null)', typed),
                 'P0001', code, label || ' is refused')
from document_case where code is not null order by label;

-- Duplicates per organization.
select throws_ok('select create_supplier(''Outro'', null, ''529.982.247-25'', null, null, null, null)',
    'P0001', 'ERR_DOCUMENT_DUPLICATE', 'a document already used by a supplier of the organization is refused');
select create_supplier('Duas Marias', 'Marias', '47.960.950/0001-21', null, null, null, null) ->> 'id' as marias \gset
select lives_ok(format('select update_supplier(%L, ''Duas Marias'', null, ''47960950000121'', null, null, null, null)', :'marias'),
    'a supplier keeps its own document when edited');
select throws_ok(format('select update_supplier(%L, ''Duas Marias'', null, ''52998224725'', null, null, null, null)', :'marias'),
    'P0001', 'ERR_DOCUMENT_DUPLICATE', 'an edit cannot take another supplier''s document');
select tap.sign_in('25f10000-0000-4000-8000-00000000000b');
select lives_ok('select create_supplier(''Mesmo CPF'', null, ''52998224725'', null, null, null, null)',
    'another organization may register the same document');

-- The other fields.
select tap.sign_in('25f10000-0000-4000-8000-00000000000a');
create temporary table refused_supplier (label text, args text, code text) on commit drop;
insert into refused_supplier values
    ('an empty name', $$'', null, null, null, null, null, null$$, 'ERR_NAME_REQUIRED'),
    ('a blank name', $$'   ', null, null, null, null, null, null$$, 'ERR_NAME_REQUIRED'),
    ('a one-letter name', $$' A ', null, null, null, null, null, null$$, 'ERR_INVALID_NAME'),
    ('a name over 120 characters', format('%L, null, null, null, null, null, null', repeat('a', 121)), 'ERR_INVALID_VALUES'),
    ('notes over 500 characters', format('''Notas'', null, null, null, null, null, %L', repeat('a', 501)), 'ERR_INVALID_VALUES'),
    ('a phone over 20 characters', format('''Fone'', null, null, %L, null, null, null', repeat('9', 21)), 'ERR_INVALID_VALUES'),
    ('an e-mail without @', $$'Sem Arroba', null, null, null, 'contato.loja.com', null, null$$, 'ERR_INVALID_EMAIL');
grant select on refused_supplier to authenticated;
select throws_ok(format('select create_supplier(%s)', args), 'P0001', code, 'create_supplier refuses ' || label)
from refused_supplier order by label;
select throws_ok(format('select update_supplier(%L, %s)', :'marias', args), 'P0001', code,
                 'update_supplier refuses ' || label)
from refused_supplier where label in ('an empty name', 'an e-mail without @') order by label;

select results_eq(
    $$select name, trade_name, phone, email, address, notes
      from jsonb_populate_record(null::suppliers,
           create_supplier('  Casa  Verde ', ' ', '', ' 11 9999-0000 ', ' casa@verde.com ', ' Rua A ', ''))$$,
    $$values ('Casa  Verde', null::text, '11 9999-0000', 'casa@verde.com', 'Rua A', null::text)$$,
    'texts are stored trimmed and blank ones as null');

-- Status and photo.
select throws_ok(format('select set_supplier_status(%L, ''deleted'')', :'marias'), 'P0001', 'ERR_INVALID_STATUS',
    'a status other than active or inactive is refused');
select set_supplier_status(:'marias', 'inactive');
select is((select status from suppliers where id = :'marias'), 'inactive', 'a supplier can be switched off');

create temporary table photo_case (label text, path text, accepted boolean) on commit drop;
insert into photo_case values
    ('a file of the organization''s supplier folder', :'org' || '/suppliers/m1.jpg', true),
    ('the member folder of the organization', :'org' || '/profiles/m1.jpg', false),
    ('another organization''s supplier folder', gen_random_uuid() || '/suppliers/m1.jpg', false),
    ('a parent segment', :'org' || '/suppliers/../profiles/m1.jpg', false),
    ('a product image path', 'products/m1.jpg', false);
grant select on photo_case to authenticated;
select lives_ok(format('select set_supplier_photo(%L, %L)', :'marias', path), 'set_supplier_photo takes ' || label)
from photo_case where accepted order by label;
select throws_ok(format('select set_supplier_photo(%L, %L)', :'marias', path), 'P0001', 'ERR_INVALID_VALUES',
                 'set_supplier_photo refuses ' || label)
from photo_case where not accepted order by label;
select set_supplier_photo(:'marias', '   ');
select is((select photo_path from suppliers where id = :'marias'), null, 'a blank photo path clears the photo');

-- Who may do what: manage_products creates suppliers from the product form, and nothing else.
select tap.sign_in('25f10000-0000-4000-8000-00000000000d');
select lives_ok('select create_supplier(''Pelo Produto'', null, null, null, null, null, null)',
    'manage_products creates a supplier');
select throws_ok(format('select set_supplier_status(%L, ''active'')', :'marias'), 'P0001', 'ERR_PERMISSION_DENIED',
    'manage_products does not manage suppliers');

-- A hard deletion: links go, history keeps the name.
select tap.sign_in('25f10000-0000-4000-8000-00000000000a');
select create_product('Queijo', null, null, null, '00000000-0000-4000-8000-000000000002', 0, 30, 0, null) ->> 'id'
    as product \gset
select set_product_suppliers(:'product', array[:'marias']::uuid[]);
reset role;
insert into stock_entries (organization_id, product_id, supplier_id, supplier_name_snapshot, quantity, unit_cost,
                           total_cost)
values (:'org', :'product', :'marias', 'Duas Marias', 2, 10, 20);
select tap.sign_in('25f10000-0000-4000-8000-00000000000a');
select delete_supplier_hard(:'marias');
select is((select count(*)::int from suppliers where id = :'marias'), 0, 'the supplier is deleted');
select is((select count(*)::int from product_suppliers where supplier_id = :'marias'), 0,
    'its product links are deleted with it');
select results_eq('select supplier_id, supplier_name_snapshot from stock_entries',
    $$values (null::uuid, 'Duas Marias')$$, 'its stock entries lose the reference and keep the name');
select throws_ok(format('select delete_supplier_hard(%L)', :'marias'), 'P0001', 'ERR_SUPPLIER_NOT_FOUND',
    'a deleted supplier is not found');

-- One audit row per write, documents masked.
reset role;
select results_eq(
    format($$select action, count(*)::int from audit_logs
             where entity = 'suppliers' and entity_id = %L group by action order by action$$, :'marias'),
    $$values ('supplier_create', 1), ('supplier_delete', 1), ('supplier_photo', 2), ('supplier_status', 1),
             ('supplier_update', 1)$$,
    'every successful write of the supplier left exactly one audit row');
select is((select new_values ->> 'document' from audit_logs
           where action = 'supplier_create' and entity_id = :'marias'),
    U&'\2022\2022\2022\2022\2022\2022', 'the audit trail never holds the document number');

select * from finish();
rollback;
