-- Payment methods of an organization: the shop's own methods, the credit settings and the PIX key.
-- The seven system methods stay (their codes are what sales and movements hold); only their label,
-- status, credit settings and the PIX key change.

-- The in-use test of delete_payment_method reads movements by code and installments by method.
create index financial_movements_organization_id_payment_method_idx
    on public.financial_movements (organization_id, payment_method);

-- The method of the caller's organization, locked for a change; another organization's is not
-- found.
create function app_private.lock_payment_method(p_member app_private.member, p_method_id uuid)
returns public.payment_methods
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_row public.payment_methods;
begin
    select m.* into v_row
      from public.payment_methods m
     where m.id = p_method_id and m.organization_id = p_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    return v_row;
end
$$;

revoke execute on function app_private.lock_payment_method(app_private.member, uuid) from public, anon;

-- A label as the methods store it: trimmed, required, at most 60 characters.
create function app_private.payment_method_label(p_label text)
returns text
language plpgsql
immutable
set search_path = ''
as $$
declare
    v_label text := btrim(p_label);
begin
    if coalesce(v_label, '') = '' then
        raise exception 'ERR_NAME_REQUIRED';
    end if;
    if char_length(v_label) > 60 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    return v_label;
end
$$;

revoke execute on function app_private.payment_method_label(text) from public, anon;

-- A PIX key in the form payers' banks look it up: CPF and CNPJ as digits with valid check digits,
-- an e-mail address, a phone in international form (+55, area code, number; a number typed
-- without the country code gets it), or a random key (a UUID, lower case). Anything else is null.
create function app_private.normalized_pix_key(p_key text, p_type text)
returns text
language plpgsql
immutable
set search_path = ''
as $$
declare
    v_key text := btrim(p_key);
    v_digits text;
begin
    if v_key is null or p_type is null then
        return null;
    end if;
    case p_type
        when 'cpf', 'cnpj' then
            v_digits := regexp_replace(v_key, '[.\-/ ]', '', 'g');
            if v_digits ~ '^[0-9]+$'
                and char_length(v_digits) = (array[11, 14])[array_position(array['cpf', 'cnpj'], p_type)]
                and app_private.is_valid_document(v_digits) then
                return v_digits;
            end if;
        when 'email' then
            if char_length(v_key) <= 77 and v_key ~ '^[^@[:space:]]+@[^@[:space:].]+(\.[^@[:space:].]+)+$' then
                return v_key;
            end if;
        when 'phone' then
            v_digits := regexp_replace(v_key, '[[:space:]().\-]', '', 'g');
            if v_digits ~ '^\+55[1-9]{2}[0-9]{8,9}$' then
                return v_digits;
            elsif v_digits ~ '^[1-9]{2}[0-9]{8,9}$' then
                return '+55' || v_digits;
            end if;
        when 'random' then
            if v_key ~ '^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$' then
                return lower(v_key);
            end if;
        else
            return null;
    end case;
    return null;
end
$$;

revoke execute on function app_private.normalized_pix_key(text, text) from public, anon;

create function public.create_payment_method(p_code text, p_label text)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_settings');
    v_code text := btrim(p_code);
    v_label text;
    v_row public.payment_methods;
begin
    if v_code in ('cash', 'pix', 'debit', 'credit', 'transfer', 'other', 'pending') then
        raise exception 'ERR_RESERVED_CODE';
    end if;
    if v_code is null or v_code !~ '^[a-z0-9_]{2,30}$' then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    v_label := app_private.payment_method_label(p_label);
    -- A code already used by the organization surfaces as the unique violation.
    insert into public.payment_methods (organization_id, code, label)
    values (v_member.organization_id, v_code, v_label)
    returning * into v_row;
    perform app_private.write_audit(v_member, 'payment_method_create', 'payment_methods', v_row.id, null,
                                    null, to_jsonb(v_row));
    return to_jsonb(v_row);
end
$$;

-- "Pagamento pendente" keeps its label: the sale form and the receipts name it.
create function public.update_payment_method(p_method_id uuid, p_label text)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_settings');
    v_old public.payment_methods := app_private.lock_payment_method(v_member, p_method_id);
    v_row public.payment_methods;
begin
    if v_old.code = 'pending' then
        raise exception 'ERR_PENDING_LOCKED';
    end if;
    update public.payment_methods
       set label = app_private.payment_method_label(p_label)
     where id = v_old.id
    returning * into v_row;
    perform app_private.write_audit(v_member, 'payment_method_update', 'payment_methods', v_row.id, null,
                                    jsonb_build_object('label', v_old.label),
                                    jsonb_build_object('label', v_row.label));
    return to_jsonb(v_row);
end
$$;

create function public.set_payment_method_status(p_method_id uuid, p_active boolean)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_settings');
    v_old public.payment_methods := app_private.lock_payment_method(v_member, p_method_id);
begin
    if p_active is null then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    update public.payment_methods set active = p_active where id = v_old.id;
    perform app_private.write_audit(v_member, 'payment_method_status', 'payment_methods', v_old.id, null,
                                    jsonb_build_object('active', v_old.active),
                                    jsonb_build_object('active', p_active));
end
$$;

-- A method named by any sale, installment or movement stays (it can be switched off instead):
-- reports and receipts resolve the stored code to its label. The organization is locked
-- exclusively, as a closing locks it, so money being booked with the code finishes first and is
-- seen by the in-use test.
create function public.delete_payment_method(p_method_id uuid)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_settings');
    v_old public.payment_methods;
begin
    perform app_private.lock_organization(v_member.organization_id, true);
    v_old := app_private.lock_payment_method(v_member, p_method_id);
    if v_old.is_system then
        raise exception 'ERR_SYSTEM_METHOD';
    end if;
    if exists (select 1 from public.sales s
                where s.organization_id = v_member.organization_id and s.payment_method = v_old.code)
        or exists (select 1 from public.financial_movements f
                    where f.organization_id = v_member.organization_id and f.payment_method = v_old.code)
        or exists (select 1 from public.sale_installments i where i.payment_method_id = v_old.id) then
        raise exception 'ERR_METHOD_IN_USE';
    end if;
    delete from public.payment_methods where id = v_old.id;
    perform app_private.write_audit(v_member, 'payment_method_delete', 'payment_methods', v_old.id, null,
                                    to_jsonb(v_old), null);
end
$$;

-- Bands are kept in the order given: the sale form takes the first band holding the count.
-- Overlapping bands, bands beyond the maximum and negative rates are accepted, as the credit
-- dialog accepts them. With credit off the method pays at once, so its bands and count go back to
-- none and 1.
create function public.set_payment_credit_config(
    p_payment_method_id uuid,
    p_is_credit boolean,
    p_max_installments integer,
    p_interest_config jsonb,
    p_interest_absorbed_by_store boolean
)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_settings');
    v_old public.payment_methods := app_private.lock_payment_method(v_member, p_payment_method_id);
    v_bands jsonb := '[]';
    v_band jsonb;
    v_max integer := 1;
    v_row public.payment_methods;
begin
    if p_is_credit is null then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if p_is_credit then
        if p_max_installments is null or p_max_installments not between 1 and 12 then
            raise exception 'ERR_INVALID_VALUES';
        end if;
        v_max := p_max_installments;
        if p_interest_config is not null and jsonb_typeof(p_interest_config) <> 'null' then
            if jsonb_typeof(p_interest_config) <> 'array' then
                raise exception 'ERR_INVALID_VALUES';
            end if;
            for v_band in select b.value from jsonb_array_elements(p_interest_config) with ordinality b
                           order by b.ordinality loop
                if jsonb_typeof(v_band) is distinct from 'object'
                    or jsonb_typeof(v_band -> 'min') is distinct from 'number'
                    or jsonb_typeof(v_band -> 'max') is distinct from 'number'
                    or jsonb_typeof(v_band -> 'rate') is distinct from 'number'
                    or (v_band ->> 'min')::numeric <> trunc((v_band ->> 'min')::numeric)
                    or (v_band ->> 'max')::numeric <> trunc((v_band ->> 'max')::numeric)
                    or (v_band ->> 'min')::numeric < 1
                    or (v_band ->> 'max')::numeric < (v_band ->> 'min')::numeric
                    or (v_band ->> 'max')::numeric > 2147483647 then
                    raise exception 'ERR_INVALID_VALUES';
                end if;
                v_bands := v_bands || jsonb_build_array(jsonb_build_object(
                    'min', (v_band ->> 'min')::integer, 'max', (v_band ->> 'max')::integer,
                    'rate', (v_band ->> 'rate')::numeric));
            end loop;
        end if;
    end if;
    update public.payment_methods
       set is_credit = p_is_credit, max_installments = v_max, interest_config = v_bands,
           interest_absorbed_by_store = coalesce(p_interest_absorbed_by_store, false)
     where id = v_old.id
    returning * into v_row;
    perform app_private.write_audit(
        v_member, 'payment_method_credit_config', 'payment_methods', v_old.id, null,
        jsonb_build_object('is_credit', v_old.is_credit, 'max_installments', v_old.max_installments,
                           'interest_config', v_old.interest_config,
                           'interest_absorbed_by_store', v_old.interest_absorbed_by_store),
        jsonb_build_object('is_credit', v_row.is_credit, 'max_installments', v_row.max_installments,
                           'interest_config', v_row.interest_config,
                           'interest_absorbed_by_store', v_row.interest_absorbed_by_store));
end
$$;

-- The key goes into every PIX code the sale form draws, so a key the payer's bank cannot find is
-- refused here rather than at the counter. Only the "pix" method carries one; a blank key removes
-- it.
create function public.update_payment_pix(p_payment_method_id uuid, p_pix_key text, p_pix_key_type text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_settings');
    v_old public.payment_methods := app_private.lock_payment_method(v_member, p_payment_method_id);
    v_key text;
    v_type text;
begin
    if v_old.code <> 'pix' then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if coalesce(btrim(p_pix_key), '') <> '' then
        v_type := btrim(p_pix_key_type);
        v_key := app_private.normalized_pix_key(p_pix_key, v_type);
        if v_key is null then
            raise exception 'ERR_INVALID_VALUES';
        end if;
    end if;
    update public.payment_methods set pix_key = v_key, pix_key_type = v_type where id = v_old.id;
    perform app_private.write_audit(v_member, 'payment_method_pix', 'payment_methods', v_old.id, null,
                                    jsonb_build_object('pix_key', v_old.pix_key, 'pix_key_type', v_old.pix_key_type),
                                    jsonb_build_object('pix_key', v_key, 'pix_key_type', v_type));
end
$$;

revoke execute on function public.create_payment_method(text, text) from public, anon;
revoke execute on function public.update_payment_method(uuid, text) from public, anon;
revoke execute on function public.set_payment_method_status(uuid, boolean) from public, anon;
revoke execute on function public.delete_payment_method(uuid) from public, anon;
revoke execute on function public.set_payment_credit_config(uuid, boolean, integer, jsonb, boolean)
    from public, anon;
revoke execute on function public.update_payment_pix(uuid, text, text) from public, anon;

grant execute on function public.create_payment_method(text, text) to authenticated;
grant execute on function public.update_payment_method(uuid, text) to authenticated;
grant execute on function public.set_payment_method_status(uuid, boolean) to authenticated;
grant execute on function public.delete_payment_method(uuid) to authenticated;
grant execute on function public.set_payment_credit_config(uuid, boolean, integer, jsonb, boolean)
    to authenticated;
grant execute on function public.update_payment_pix(uuid, text, text) to authenticated;
