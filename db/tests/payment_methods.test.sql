-- Payment methods through their procedures: codes, labels, status, deletion of methods in use,
-- credit bands, PIX keys by type, permissions, other organizations' methods and the audit trail.
begin;
set local search_path = tap, public;
select plan(80);

insert into auth.users (id, email) values
    ('9a7e0000-0000-4000-8000-00000000000a', 'ana@methods.test'),
    ('9a7e0000-0000-4000-8000-00000000000c', 'nina@methods.test'),
    ('9a7e0000-0000-4000-8000-00000000000b', 'bruno@methods.test');
select tap.sign_in('9a7e0000-0000-4000-8000-00000000000b');
select create_own_organization('Loja Vizinha', 'Bruno');
select tap.sign_in('9a7e0000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Meios', 'Ana');
reset role;
select id as org from organizations where name = 'Loja Meios' \gset
select id as other_org from organizations where name = 'Loja Vizinha' \gset
-- Nina sells and sees the money, but does not manage settings.
insert into organization_invitations (organization_id, email, name, permission_codes)
values (:'org', 'nina@methods.test', 'Nina', array['register_sales', 'view_financial']);
select tap.sign_in('9a7e0000-0000-4000-8000-00000000000c');
select accept_invitation();
reset role;
select id as pix from payment_methods where organization_id = :'org' and code = 'pix' \gset
select id as pending from payment_methods where organization_id = :'org' and code = 'pending' \gset
select id as cash from payment_methods where organization_id = :'org' and code = 'cash' \gset
select id as other_cash from payment_methods where organization_id = :'other_org' and code = 'cash' \gset

-- Codes and labels.
select tap.sign_in('9a7e0000-0000-4000-8000-00000000000a');
create temporary table refused_method (label text, code text, name text, error text) on commit drop;
insert into refused_method values
    ('the system code cash', 'cash', 'Dinheiro 2', 'ERR_RESERVED_CODE'),
    ('the reserved code pending', 'pending', 'Depois', 'ERR_RESERVED_CODE'),
    ('a reserved code typed with spaces', ' pix ', 'Pix 2', 'ERR_RESERVED_CODE'),
    ('an upper-case code', 'Vale', 'Vale', 'ERR_INVALID_VALUES'),
    ('a one-character code', 'v', 'Vale', 'ERR_INVALID_VALUES'),
    ('a code with a space', 'vale refeicao', 'Vale', 'ERR_INVALID_VALUES'),
    ('a code with an accent', 'refeição', 'Vale', 'ERR_INVALID_VALUES'),
    ('a code of 31 characters', repeat('a', 31), 'Vale', 'ERR_INVALID_VALUES'),
    ('a blank code', '  ', 'Vale', 'ERR_INVALID_VALUES'),
    ('a blank label', 'vale', '   ', 'ERR_NAME_REQUIRED'),
    ('a label over 60 characters', 'vale', repeat('v', 61), 'ERR_INVALID_VALUES');
grant select on refused_method to authenticated;
select throws_ok(format('select create_payment_method(%L, %L)', code, name), 'P0001', error,
                 'create_payment_method refuses ' || label)
from refused_method order by label;

select results_eq(
    $$select code, label, active, is_system, is_credit, max_installments
      from jsonb_populate_record(null::payment_methods, create_payment_method(' vale_2 ', '  Vale Refeição '))$$,
    $$values ('vale_2', 'Vale Refeição', true, false, false, 1::smallint)$$,
    'a new method is trimmed, active, not a system method, paid at once');
select throws_ok($$select create_payment_method('vale_2', 'Outro vale')$$, '23505', null,
    'a code the organization already has is a duplicate');
select tap.sign_in('9a7e0000-0000-4000-8000-00000000000b');
select lives_ok($$select create_payment_method('vale_2', 'Vale')$$, 'another organization may use the same code');

select tap.sign_in('9a7e0000-0000-4000-8000-00000000000a');
select id as vale from payment_methods where organization_id = :'org' and code = 'vale_2' \gset
select throws_ok(format('select update_payment_method(%L, ''Fiado'')', :'pending'), 'P0001', 'ERR_PENDING_LOCKED',
    '"Pagamento pendente" cannot be renamed');
select throws_ok(format('select update_payment_method(%L, '' '')', :'vale'), 'P0001', 'ERR_NAME_REQUIRED',
    'a blank label is refused on renaming');
select is(update_payment_method(:'vale', ' Vale Alimentação ') ->> 'label', 'Vale Alimentação',
    'a method is renamed with its label trimmed');
select is(update_payment_method(:'cash', 'Espécie') ->> 'code', 'cash', 'a system method is renamed and keeps its code');
select set_payment_method_status(:'pending', false);
select set_payment_method_status(:'vale', false);
select results_eq(format('select code, active from payment_methods where id in (%L, %L) order by code', :'pending', :'vale'),
    $$values ('pending', false), ('vale_2', false)$$, 'any method, system or not, can be switched off');
select throws_ok(format('select set_payment_method_status(%L, null)', :'vale'), 'P0001', 'ERR_INVALID_VALUES',
    'a status that is neither on nor off is refused');
select set_payment_method_status(:'vale', true);

-- Deleting: system methods never, methods named by a sale, a movement or an installment never.
select create_payment_method('carne', 'Carnê') ->> 'id' as carne \gset
select create_payment_method('boleto', 'Boleto') ->> 'id' as boleto \gset
select create_payment_method('cheque', 'Cheque') ->> 'id' as unused \gset
select create_service('Conserto', 40, 0, null, null, null) as service \gset
select create_sale(format('[{"service_id": "%s", "quantity": 1}]', :'service')::jsonb, null, 'vale_2', null, 0, null)
    ->> 'id' as vale_sale \gset
select create_sale(format('[{"service_id": "%s", "quantity": 1}]', :'service')::jsonb, null, 'cash', null, 0, null)
    ->> 'id' as cash_sale \gset
reset role;
insert into financial_movements (organization_id, movement_type, amount, description, payment_method)
values (:'org', 'in', 10, 'Recebido em boleto', 'boleto');
insert into sale_installments (organization_id, sale_id, payment_method_id, installment_number, total_installments,
                               amount, due_date)
values (:'org', :'cash_sale', :'carne', 1, 1, 40, current_date);
select tap.sign_in('9a7e0000-0000-4000-8000-00000000000a');
select throws_ok(format('select delete_payment_method(%L)', :'cash'), 'P0001', 'ERR_SYSTEM_METHOD',
    'a system method cannot be deleted');
create temporary table used_method (label text, method uuid) on commit drop;
insert into used_method values
    ('a method a sale was paid with', :'vale'),
    ('a method a movement was paid with', :'boleto'),
    ('a method an installment is paid with', :'carne');
grant select on used_method to authenticated;
select throws_ok(format('select delete_payment_method(%L)', method), 'P0001', 'ERR_METHOD_IN_USE',
                 label || ' cannot be deleted')
from used_method order by label;
select set_payment_method_status(:'vale', false);
select throws_ok(format('select delete_payment_method(%L)', :'vale'), 'P0001', 'ERR_METHOD_IN_USE',
    'switching a used method off does not make it deletable');
select lives_ok(format('select delete_payment_method(%L)', :'unused'), 'a method nobody used is deleted');
select is((select count(*)::int from payment_methods where id = :'unused'), 0, 'and is gone');
select throws_ok(format('select delete_payment_method(%L)', :'unused'), 'P0001', 'ERR_NOT_FOUND',
    'a deleted method is not found');

-- Credit bands, in the order given.
select set_payment_credit_config(:'carne', true, 10,
    '[{"min": 7, "max": 10, "rate": 3.5}, {"min": 2, "max": 6, "rate": 1.99}, {"min": 2, "max": 2, "rate": 0}]', true);
select results_eq(format('select is_credit, max_installments, interest_config, interest_absorbed_by_store
                          from payment_methods where id = %L', :'carne'),
    $$values (true, 10::smallint,
              '[{"min": 7, "max": 10, "rate": 3.5}, {"min": 2, "max": 6, "rate": 1.99}, {"min": 2, "max": 2, "rate": 0}]'::jsonb,
              true)$$,
    'credit settings are stored with the bands in the order given');
select set_payment_credit_config(:'carne', true, 3, '[{"min": 2, "max": 12, "rate": -1.5}]', false);
select is((select interest_config from payment_methods where id = :'carne'), '[{"min": 2, "max": 12, "rate": -1.5}]'::jsonb,
    'a band beyond the maximum with a negative rate is kept, as the credit dialog keeps it');
select set_payment_credit_config(:'carne', true, 12, null, false);
select is((select interest_config from payment_methods where id = :'carne'), '[]'::jsonb, 'no bands is an empty list');
select set_payment_credit_config(:'carne', false, 6, '[{"min": 2, "max": 6, "rate": 2}]', true);
select results_eq(format('select is_credit, max_installments, interest_config from payment_methods where id = %L',
                         :'carne'),
    $$values (false, 1::smallint, '[]'::jsonb)$$, 'with credit off the method pays at once, whatever was sent');
create temporary table refused_credit (label text, args text) on commit drop;
insert into refused_credit values
    ('no installment', $$true, 0, '[]', false$$),
    ('13 installments', $$true, 13, '[]', false$$),
    ('no count', $$true, null, '[]', false$$),
    ('a band from 0', $$true, 6, '[{"min": 0, "max": 6, "rate": 1}]', false$$),
    ('a band ending before it starts', $$true, 6, '[{"min": 4, "max": 3, "rate": 1}]', false$$),
    ('a fractional band bound', $$true, 6, '[{"min": 1.5, "max": 3, "rate": 1}]', false$$),
    ('a band bound in quotes', $$true, 6, '[{"min": "2", "max": 3, "rate": 1}]', false$$),
    ('a band without a rate', $$true, 6, '[{"min": 2, "max": 3}]', false$$),
    ('bands that are not a list', $$true, 6, '{"min": 2, "max": 3, "rate": 1}', false$$),
    ('an unknown credit switch', $$null, 6, '[]', false$$);
grant select on refused_credit to authenticated;
select throws_ok(format('select set_payment_credit_config(%L, %s)', :'carne', args), 'P0001', 'ERR_INVALID_VALUES',
                 'set_payment_credit_config refuses ' || label)
from refused_credit order by label;

-- PIX keys by type: what is stored, or the refusal.
create temporary table pix_case (label text, key_type text, typed text, stored text) on commit drop;
insert into pix_case values
    ('a CPF with its punctuation', 'cpf', '529.982.247-25', '52998224725'),
    ('a CPF with a wrong check digit', 'cpf', '52998224724', null),
    ('a CNPJ given as a CPF', 'cpf', '11222333000181', null),
    ('a CPF of one repeated digit', 'cpf', '111.111.111-11', null),
    ('a CNPJ with its punctuation', 'cnpj', '11.222.333/0001-81', '11222333000181'),
    ('a CNPJ with a wrong check digit', 'cnpj', '11222333000182', null),
    ('a CPF given as a CNPJ', 'cnpj', '52998224725', null),
    ('an e-mail address', 'email', ' caixa@loja.com.br ', 'caixa@loja.com.br'),
    ('an e-mail without a domain', 'email', 'caixa@loja', null),
    ('an e-mail without @', 'email', 'caixa.loja.com', null),
    ('an e-mail with a space', 'email', 'caixa loja@loja.com', null),
    ('a mobile typed without +55', 'phone', '(11) 98765-4321', '+5511987654321'),
    ('a landline typed without +55', 'phone', '11 3333-4444', '+551133334444'),
    ('a phone typed with +55', 'phone', '+55 21 98765-4321', '+5521987654321'),
    ('a phone without an area code', 'phone', '98765-4321', null),
    ('a phone of another country', 'phone', '+1 212 555 0100', null),
    ('a phone with letters', 'phone', '11 9876-ABCD', null),
    ('a random key', 'random', ' 7D9F0C4E-1B2A-4C3D-9E8F-0A1B2C3D4E5F ', '7d9f0c4e-1b2a-4c3d-9e8f-0a1b2c3d4e5f'),
    ('a random key cut short', 'random', '7d9f0c4e-1b2a-4c3d-9e8f', null),
    ('an unknown key type', 'chave', 'caixa@loja.com.br', null),
    ('a key without a type', null, 'caixa@loja.com.br', null);
grant select on pix_case to authenticated;
create temporary table pix_outcome (label text, stored text, stored_type text, error text) on commit drop;
grant all on pix_outcome to authenticated;
do $$
declare
    v_case record;
begin
    for v_case in select * from pix_case loop
        begin
            perform public.update_payment_pix(
                (select id from public.payment_methods
                  where code = 'pix' and organization_id = app_private.current_org_id()),
                v_case.typed, v_case.key_type);
            insert into pix_outcome
            select v_case.label, m.pix_key, m.pix_key_type, null
              from public.payment_methods m
             where m.code = 'pix' and m.organization_id = app_private.current_org_id();
        exception
            when raise_exception then
                insert into pix_outcome values (v_case.label, null, null, sqlerrm);
        end;
    end loop;
end
$$;
select is(o.stored, c.stored, 'update_payment_pix stores ' || c.label || ' as ' || c.stored)
  from pix_case c join pix_outcome o using (label)
 where c.stored is not null order by c.label;
select is(o.error, 'ERR_INVALID_VALUES', 'update_payment_pix refuses ' || c.label)
  from pix_case c join pix_outcome o using (label)
 where c.stored is null order by c.label;
select is((select stored_type from pix_outcome where label = 'a phone typed with +55'), 'phone',
    'the key type is stored with the key');
select update_payment_pix(:'pix', '   ', 'email');
select results_eq(format('select pix_key, pix_key_type from payment_methods where id = %L', :'pix'),
    $$values (null::text, null::text)$$, 'a blank key removes the key and its type');
select throws_ok(format('select update_payment_pix(%L, ''caixa@loja.com.br'', ''email'')', :'cash'), 'P0001',
    'ERR_INVALID_VALUES', 'only the PIX method carries a key');
select update_payment_pix(:'pix', '529.982.247-25', 'cpf');

-- Members without manage_settings, and methods of another organization.
select tap.sign_in('9a7e0000-0000-4000-8000-00000000000c');
create temporary table method_call (label text, call text) on commit drop;
insert into method_call values
    ('create_payment_method', $$create_payment_method('nota', 'Nota')$$),
    ('update_payment_method', format('update_payment_method(%L, ''Nota'')', :'carne')),
    ('set_payment_method_status', format('set_payment_method_status(%L, true)', :'carne')),
    ('delete_payment_method', format('delete_payment_method(%L)', :'carne')),
    ('set_payment_credit_config', format('set_payment_credit_config(%L, false, 1, null, false)', :'carne')),
    ('update_payment_pix', format('update_payment_pix(%L, null, null)', :'pix'));
grant select on method_call to authenticated;
select throws_ok('select ' || call, 'P0001', 'ERR_PERMISSION_DENIED', label || ' needs manage_settings')
from method_call order by label;
select tap.sign_in('9a7e0000-0000-4000-8000-00000000000a');
select throws_ok('select ' || replace(call, :'carne', :'other_cash'), 'P0001', 'ERR_NOT_FOUND',
                 label || ' does not reach another organization''s method')
from method_call where call like '%' || :'carne' || '%' order by label;
reset role;
select is((select label from payment_methods where id = :'other_cash'), 'Dinheiro',
    'the other organization''s method is untouched');

-- One audit row per write, PIX keys masked.
select results_eq(
    format($$select action, count(*)::int from audit_logs
             where organization_id = %L and entity = 'payment_methods' group by action order by action$$, :'org'),
    $$values ('payment_method_create', 4), ('payment_method_credit_config', 4), ('payment_method_delete', 1),
             ('payment_method_pix', 9), ('payment_method_status', 4), ('payment_method_update', 2)$$,
    'every successful write of a method left exactly one audit row');
select results_eq(
    format($$select count(*) filter (where new_values ->> 'pix_key' = U&'\2022\2022\2022\2022\2022\2022')::int,
                    count(*) filter (where old_values ->> 'pix_key' <> U&'\2022\2022\2022\2022\2022\2022'
                                           or new_values ->> 'pix_key' <> U&'\2022\2022\2022\2022\2022\2022')::int,
                    count(*) filter (where new_values ->> 'pix_key_type' = 'cpf')::int
             from audit_logs where entity_id = %L and action = 'payment_method_pix'$$, :'pix'),
    $$values (8, 0, 2)$$,
    'the audit trail never holds a PIX key, only its type');
select is((select count(*)::int from audit_logs
            where entity = 'payment_methods' and (old_values::text like '%52998224725%'
                                                  or new_values::text like '%52998224725%')), 0,
    'no audit row holds the key in clear');

select * from finish();
rollback;
