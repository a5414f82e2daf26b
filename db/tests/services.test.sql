-- Services: what create_service and update_service accept, the picture folder, who may write, what
-- another organization sees, the audit trail and the accent-free search copy of the name.
begin;
set local search_path = tap, public;
select plan(54);

insert into auth.users (id, email) values
    ('25e50000-0000-4000-8000-00000000000a', 'ana@services.test'),
    ('25e50000-0000-4000-8000-00000000000b', 'bruno@services.test'),
    ('25e50000-0000-4000-8000-00000000000c', 'carla@services.test'),
    ('25e50000-0000-4000-8000-00000000000d', 'davi@services.test');
select tap.sign_in('25e50000-0000-4000-8000-00000000000b');
select create_own_organization('Oficina Vizinha', 'Bruno');
select tap.sign_in('25e50000-0000-4000-8000-00000000000a');
select create_own_organization('Salão Serviços', 'Ana');
reset role;
select id as org from organizations where name = 'Salão Serviços' \gset
-- Reads after reset role bypass row security, and tests going through the server commit rows of
-- their own while this file runs: those reads name this organization.

-- Carla sells (register_sales); Davi is a member with every other code.
insert into organization_invitations (organization_id, email, name, permission_codes)
values (:'org', 'carla@services.test', 'Carla', array['register_sales']),
       (:'org', 'davi@services.test', 'Davi',
        array(select code from permissions where code <> 'register_sales'));
select tap.sign_in('25e50000-0000-4000-8000-00000000000c');
select accept_invitation();
select tap.sign_in('25e50000-0000-4000-8000-00000000000d');
select accept_invitation();

-- What the two writes refuse.
select tap.sign_in('25e50000-0000-4000-8000-00000000000a');
select create_service('Corte', 30, 10, null, null, null) as corte \gset
create temporary table refused_service (label text, args text, code text) on commit drop;
insert into refused_service values
    ('an empty name', $$'', 30, 10, null, null, null$$, 'ERR_NAME_REQUIRED'),
    ('a blank name', $$'   ', 30, 10, null, null, null$$, 'ERR_NAME_REQUIRED'),
    ('no name', $$null, 30, 10, null, null, null$$, 'ERR_NAME_REQUIRED'),
    ('a name over 120 characters', format('%L, 30, 10, null, null, null', repeat('s', 121)), 'ERR_INVALID_VALUES'),
    ('a sale price of 0', $$'Escova', 0, 0, null, null, null$$, 'ERR_INVALID_VALUES'),
    ('a negative sale price', $$'Escova', -5, 0, null, null, null$$, 'ERR_INVALID_VALUES'),
    ('no sale price', $$'Escova', null, 0, null, null, null$$, 'ERR_INVALID_VALUES'),
    ('a sale price under half a cent', $$'Escova', 0.004, 0, null, null, null$$, 'ERR_INVALID_VALUES'),
    ('a negative cost', $$'Escova', 30, -0.01, null, null, null$$, 'ERR_INVALID_VALUES');
grant select on refused_service to authenticated;
select throws_ok(format('select create_service(%s)', args), 'P0001', code, 'create_service refuses ' || label)
from refused_service order by label;
select throws_ok(format('select update_service(%L, %s)', :'corte', args), 'P0001', code,
                 'update_service refuses ' || label)
from refused_service where label in ('a blank name', 'a sale price of 0', 'a negative cost') order by label;

select create_service('  Manutenção   Elétrica ', 80.005, null, ' 123.456 ', '  ', '') as repair \gset
select results_eq(
    format('select name, document, cost_price, sale_price, notes, photo_path, status from services where id = %L',
           :'repair'),
    $$values ('Manutenção   Elétrica', '123.456', 0.00::numeric, 80.01::numeric, null::text, null::text, 'active')$$,
    'texts are stored trimmed, blanks as null, no cost as 0 and money rounded to cents');
select is((select name_search from services where name like 'Manutenção%'), 'manutencao   eletrica',
    'the search copy of the name has neither accents nor capitals');
select results_eq($$select name from services where name_search ilike '%eletric%'$$,
    $$values ('Manutenção   Elétrica')$$, 'an unaccented term finds the accented name');
select is_empty($$select name from services where name_search ilike '%123%'$$,
    'the document is not part of the search copy');

select lives_ok(format($$select update_service(%L, ' Corte masculino ', 45, 50, 'CPF 1', ' Com lavagem ', null)$$,
                       :'corte'), 'a cost above the price is accepted');
select results_eq(format('select name, cost_price, sale_price, document, notes from services where id = %L', :'corte'),
    $$values ('Corte masculino', 50.00::numeric, 45.00::numeric, 'CPF 1', 'Com lavagem')$$,
    'update_service stores every field it is given');

-- Status.
select throws_ok(format($$select set_service_status(%L, 'deleted')$$, :'corte'), 'P0001', 'ERR_INVALID_STATUS',
    'a status other than active or inactive is refused');
select throws_ok(format('select set_service_status(%L, null)', :'corte'), 'P0001', 'ERR_INVALID_STATUS',
    'a missing status is refused');
select set_service_status(:'corte', 'inactive');
select is((select status from services where id = :'corte'), 'inactive', 'a service can be switched off');

-- Pictures live in the organization's service folder.
create temporary table photo_case (label text, path text, accepted boolean) on commit drop;
insert into photo_case values
    ('a file of the organization''s service folder', :'org' || '/services/corte.jpg', true),
    ('the same path with spaces around it', '  ' || :'org' || '/services/corte.jpg ', true),
    ('the supplier folder of the organization', :'org' || '/suppliers/corte.jpg', false),
    ('the member folder of the organization', :'org' || '/corte.jpg', false),
    ('another organization''s service folder', gen_random_uuid() || '/services/corte.jpg', false),
    ('a parent segment', :'org' || '/services/../suppliers/corte.jpg', false),
    ('an empty segment', :'org' || '/services//corte.jpg', false),
    ('a percent sign', :'org' || '/services/%2e%2e/corte.jpg', false);
grant select on photo_case to authenticated;
select lives_ok(format($$select update_service(%L, 'Corte masculino', 45, 50, null, null, %L)$$, :'corte', path),
                'update_service takes ' || label)
from photo_case where accepted order by label;
select is((select photo_path from services where id = :'corte'), :'org' || '/services/corte.jpg',
    'the photo path is stored trimmed');
select throws_ok(format($$select create_service('Com foto', 10, 0, null, null, %L)$$, path), 'P0001',
                 'ERR_INVALID_VALUES', 'create_service refuses ' || label)
from photo_case where not accepted order by label;

-- Totals: no sale lines yet, so one row of zeros.
select is(service_totals(:'corte'), '[{"total_sales": 0, "total_revenue": 0, "total_profit": 0}]'::jsonb,
    'a service without sales totals one row of zeros');
select throws_ok(format('select service_totals(%L)', gen_random_uuid()), 'P0001', 'ERR_NOT_FOUND',
    'totals of an unknown service are not found');

-- Who may write: register_sales, not the other codes; nobody writes the table directly.
reset role;
create temporary table before_refusals on commit drop as select * from services where organization_id = :'org';
select tap.sign_in('25e50000-0000-4000-8000-00000000000d');
select isnt_empty('select id from services', 'a member without register_sales still reads the services');
create temporary table denied_call (label text, statement text) on commit drop;
insert into denied_call values
    ('create_service', $$select create_service('Davi', 10, 0, null, null, null)$$),
    ('update_service', format($$select update_service(%L, 'Davi', 10, 0, null, null, null)$$, :'corte')),
    ('set_service_status', format($$select set_service_status(%L, 'active')$$, :'corte')),
    ('delete_service', format('select delete_service(%L)', :'corte')),
    ('service_totals', format('select service_totals(%L)', :'corte'));
grant select on denied_call to authenticated;
select throws_ok(statement, 'P0001', 'ERR_PERMISSION_DENIED', label || ' needs register_sales')
from denied_call order by label;
select throws_ok($$insert into services (organization_id, name, sale_price) values ('$$ || :'org' || $$', 'Direto', 1)$$,
    '42501', null, 'a member cannot insert a service directly');
reset role;
select set_eq(format('select to_jsonb(s) from services s where organization_id = %L', :'org'),
    'select to_jsonb(b) from before_refusals b',
    'the refused calls changed nothing');

select tap.sign_in('25e50000-0000-4000-8000-00000000000c');
select lives_ok($$select create_service('Manicure', 25, 5, null, null, null)$$,
    'a member with register_sales creates a service');
select lives_ok(format($$select set_service_status(%L, 'active')$$, :'corte'),
    'a member with register_sales switches a service on');

-- Another organization reads none of them and finds none by id.
reset role;
create temporary table before_neighbour on commit drop as select * from services where organization_id = :'org';
select tap.sign_in('25e50000-0000-4000-8000-00000000000b');
select is_empty('select id from services', 'another organization reads none of the services');
select throws_ok(format('%s(%L%s)', call, :'corte', rest), 'P0001', 'ERR_NOT_FOUND',
                 'another organization''s ' || call || ' finds nothing')
from (values ('select update_service', $$, 'Vizinho', 10, 0, null, null, null$$),
             ('select set_service_status', $$, 'inactive'$$),
             ('select delete_service', ''),
             ('select service_totals', '')) as c (call, rest);
select lives_ok($$select create_service('Corte', 30, 10, null, null, null)$$,
    'another organization may use the same name');
reset role;
select set_eq(format('select to_jsonb(s) from services s where organization_id = %L', :'org'),
    'select to_jsonb(b) from before_neighbour b', 'the neighbour changed nothing of the organization');

-- Deletion.
select tap.sign_in('25e50000-0000-4000-8000-00000000000a');
select delete_service(:'corte');
select is((select count(*)::int from services where id = :'corte'), 0, 'the service is deleted');
select throws_ok(format('select delete_service(%L)', :'corte'), 'P0001', 'ERR_NOT_FOUND',
    'a deleted service is not found');

-- One audit row per successful write, with the document masked.
reset role;
select results_eq(
    format($$select action, count(*)::int from audit_logs
             where entity = 'services' and entity_id = %L group by action order by action$$, :'corte'),
    $$values ('service_create', 1), ('service_delete', 1), ('service_status', 2), ('service_update', 3)$$,
    'every successful write of the service left exactly one audit row');
select is_empty(
    format($$select id from audit_logs
             where entity_id = %L and (old_values::text like '%%CPF 1%%' or new_values::text like '%%CPF 1%%')$$,
           :'corte'),
    'the audit trail never holds the document');
select ok((select not (new_values ? 'name_search') from audit_logs
           where action = 'service_create' and entity_id = :'corte'),
    'the audit trail leaves out the search copy');

select * from finish();
rollback;
