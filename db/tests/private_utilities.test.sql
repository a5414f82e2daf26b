-- The pure helpers later procedures build on: search text, local times, document numbers,
-- masking, splitting money, trimming registers, and the audit writer.
begin;
set local search_path = tap, public;
set local timezone = 'UTC';
select plan(17);

select results_eq(
    $$select app_private.search_text(t) from (values ('Pão de Açúcar'), ('CAFÉ com LEITE'), ('Órgão')) as v (t)$$,
    $$values ('pao de acucar'), ('cafe com leite'), ('orgao')$$,
    'search text is lower case and free of accents');

-- Local wall-clock times.
select results_eq(
    $$select app_private.parse_local_instant(t, 'America/Sao_Paulo')
      from (values ('2024-03-10T10:00:00'), ('2024-03-10 10:00'), ('2024-03-10')) as v (t)$$,
    $$values ('2024-03-10 13:00:00+00'::timestamptz), ('2024-03-10 13:00:00+00'), ('2024-03-10 03:00:00+00')$$,
    'a time without a zone is read in the organization''s zone');
select results_eq(
    $$select app_private.parse_local_instant(t, 'America/Sao_Paulo')
      from (values ('2024-03-10T10:00:00Z'), ('2024-03-10T10:00:00.000z'), ('2024-03-10T10:00:00+01:00'),
                   ('2024-03-10T10:00:00-0300'), ('2024-03-10T10:00:00+05')) as v (t)$$,
    $$values ('2024-03-10 10:00:00+00'::timestamptz), ('2024-03-10 10:00:00+00'), ('2024-03-10 09:00:00+00'),
             ('2024-03-10 13:00:00+00'), ('2024-03-10 05:00:00+00')$$,
    'a time that names its offset keeps it');
select ok(app_private.parse_local_instant(null, 'America/Sao_Paulo') is null
          and app_private.parse_local_instant('  ', 'America/Sao_Paulo') is null,
    'no time stays no time');
select throws_ok($$select app_private.parse_local_instant('ontem', 'America/Sao_Paulo')$$,
    'P0001', 'ERR_INVALID_VALUES', 'unreadable text is ERR_INVALID_VALUES');
select throws_ok($$select app_private.parse_local_instant('2024-02-30T10:00', 'America/Sao_Paulo')$$,
    'P0001', 'ERR_INVALID_VALUES', 'an impossible date is ERR_INVALID_VALUES');

-- CPF and CNPJ.
select results_eq(
    $$select d, app_private.is_valid_document(d) from (values
        ('52998224725'), ('529.982.247-25'), ('10000000108'), ('11222333000181'), ('11.222.333/0001-81'),
        ('52998224715'), ('52998224724'), ('11222333000191'), ('11222333000182'),
        ('11111111111'), ('00000000000000'), ('5299822472'), ('112223330001810'), ('')) as v (d)$$,
    $$values ('52998224725', true), ('529.982.247-25', true), ('10000000108', true),
             ('11222333000181', true), ('11.222.333/0001-81', true),
             ('52998224715', false), ('52998224724', false), ('11222333000191', false),
             ('11222333000182', false), ('11111111111', false), ('00000000000000', false),
             ('5299822472', false), ('112223330001810', false), ('', false)$$,
    'documents are valid only with both check digits right, at a CPF or CNPJ length, not all one digit');

-- Masking.
select is(
    app_private.mask_sensitive('{"name": "Ana", "document": "52998224725", "pix_key": null,
        "store": {"cnpj": "11222333000181", "phone": "11 99999-0000", "deep": {"base_salary": 2500}},
        "lines": [{"cpf": "52998224725"}], "purchase_token": "abc"}'::jsonb),
    jsonb_build_object('name', 'Ana', 'document', U&'\2022\2022\2022\2022\2022\2022', 'pix_key', null,
        'store', jsonb_build_object('cnpj', U&'\2022\2022\2022\2022\2022\2022', 'phone', '11 99999-0000',
                                    'deep', jsonb_build_object('base_salary', U&'\2022\2022\2022\2022\2022\2022')),
        'lines', '[{"cpf": "52998224725"}]'::jsonb,
        'purchase_token', U&'\2022\2022\2022\2022\2022\2022'),
    'sensitive values are masked at any depth of objects; nulls, arrays and other keys are kept');
select is(app_private.mask_sensitive(app_private.mask_sensitive('{"cpf": "1"}')),
    app_private.mask_sensitive('{"cpf": "1"}'), 'masking twice changes nothing');

-- Splitting a total.
select results_eq(
    $$select app_private.split_amount(t, n) from (values (100.00, 3), (0.05, 2), (10.00, 1), (99.99, 12)) as v (t, n)$$,
    $$values (array[33.33, 33.33, 33.34]::numeric[]), (array[0.03, 0.02]::numeric[]), (array[10.00]::numeric[]),
             (array[8.33, 8.33, 8.33, 8.33, 8.33, 8.33, 8.33, 8.33, 8.33, 8.33, 8.33, 8.36]::numeric[])$$,
    'a total splits into rounded shares with the last absorbing the rounding');
select throws_ok($$select app_private.split_amount(10, 0)$$, 'P0001', 'ERR_INVALID_VALUES',
    'splitting into no part is ERR_INVALID_VALUES');

-- Trimming registers written directly by the client.
create temp table register_probe (name text, symbol text);
create trigger register_probe_trim before insert or update on register_probe
    for each row execute function app_private.trim_register_fields();
insert into register_probe values ('  Quilo  ', '  '), (' Caixa', ' cx ');
select results_eq('select name, symbol from register_probe order by name',
    $$values ('Caixa', 'cx'), ('Quilo', null)$$,
    'register names are stored trimmed and a blank symbol becomes none');
create temp table sector_probe (name text);
create trigger sector_probe_trim before insert on sector_probe
    for each row execute function app_private.trim_register_fields();
insert into sector_probe values (' Balcao ');
select is((select name from sector_probe), 'Balcao', 'tables without a symbol column are trimmed too');

-- The audit writer.
insert into auth.users (id, email) values ('a0d10000-0000-4000-8000-000000000001', 'auditora@utilities.test');
select set_config('request.jwt.claims',
    '{"sub": "a0d10000-0000-4000-8000-000000000001", "role": "authenticated"}', true);
set local role authenticated;
select create_own_organization('Loja Auditada', 'Alice');
reset role;
select app_private.write_audit(app_private.require_member(), 'customer_update', 'customers', null, '  ',
    '{"name": "Cliente", "name_search": "cliente", "document": "52998224725"}',
    '{"name": "Cliente Novo", "name_search": "cliente novo", "document": "11222333000181"}');
select results_eq(
    $$select a.action, a.entity, a.justification, a.old_values, a.new_values, p.name
      from audit_logs a join profiles p on p.id = a.profile_id
      where a.organization_id = (select organization_id from profiles where name = 'Alice')$$,
    $$values ('customer_update', 'customers', null::text,
              jsonb_build_object('name', 'Cliente', 'document', U&'\2022\2022\2022\2022\2022\2022'),
              jsonb_build_object('name', 'Cliente Novo', 'document', U&'\2022\2022\2022\2022\2022\2022'),
              'Alice')$$,
    'an audit row carries its author and masked values, without search copies or a blank justification');

-- Helpers are not callable by the API roles except the ones policies need.
set local role authenticated;
select throws_ok($$select app_private.write_audit(null, 'x', 'y', null, null, null, null)$$, '42501', null,
    'a member cannot write the audit trail directly');
select throws_ok($$select app_private.require_member()$$, '42501', null,
    'a member cannot call the procedure helpers directly');
select lives_ok($$select app_private.current_org_id(), app_private.has_permission('view_audit'),
                         app_private.search_text('x')$$,
    'a member can call the helpers that policies and generated columns use');

select * from finish();
rollback;
