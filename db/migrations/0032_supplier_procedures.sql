-- Suppliers, and the one rule for picture paths that every procedure storing one applies.

-- A picture path names an object inside the given folder (`{organization id}/suppliers/`,
-- `products/`, ...) by the storage service's name rules: no empty, `.` or `..` segment, no control
-- character, none of `\`, `?`, `#`, `%`. Without these, `<own folder>/../<other org>/x.png` would
-- start with the right folder and still name another organization's file once a client
-- normalises it.
create function app_private.is_photo_path(p_path text, p_folder text)
returns boolean
language sql
immutable
strict
set search_path = ''
as $$
    select starts_with(p_path, p_folder)
       and p_path !~ '[\\?#%[:cntrl:]]'
       and not exists (select 1 from unnest(string_to_array(p_path, '/')) as s (segment)
                       where s.segment in ('', '.', '..'))
$$;

revoke execute on function app_private.is_photo_path(text, text) from public, anon;

-- The member photo keeps its rule (its organization's folder), now through the shared helper.
create or replace function public.set_my_photo(p_photo_path text default null)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_member();
    v_path text := nullif(btrim(p_photo_path), '');
begin
    if v_path is not null and not app_private.is_photo_path(v_path, v_member.organization_id::text || '/') then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    update public.profiles set photo_path = v_path where id = v_member.profile_id;
end
$$;

-- The fields of a supplier as create_supplier and update_supplier store them: trimmed, blanks as
-- null, the document as digits. p_supplier_id is the supplier being edited (null when creating),
-- which may keep its own document.
create function app_private.supplier_fields(
    p_organization_id uuid,
    p_supplier_id uuid,
    p_name text,
    p_trade_name text,
    p_document text,
    p_phone text,
    p_email text,
    p_address text,
    p_notes text
)
returns public.suppliers
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_row public.suppliers;
    v_document text := nullif(btrim(p_document), '');
begin
    v_row.organization_id := p_organization_id;
    v_row.name := btrim(p_name);
    if coalesce(v_row.name, '') = '' then
        raise exception 'ERR_NAME_REQUIRED';
    end if;
    if char_length(v_row.name) < 2 then
        raise exception 'ERR_INVALID_NAME';
    end if;
    v_row.trade_name := nullif(btrim(p_trade_name), '');
    v_row.phone := nullif(btrim(p_phone), '');
    v_row.email := nullif(btrim(p_email), '');
    v_row.address := nullif(btrim(p_address), '');
    v_row.notes := nullif(btrim(p_notes), '');
    if char_length(v_row.name) > 120 or char_length(v_row.trade_name) > 120
        or char_length(v_row.phone) > 20 or char_length(v_row.email) > 120
        or char_length(v_row.address) > 200 or char_length(v_row.notes) > 500 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if v_row.email is not null and position('@' in v_row.email) = 0 then
        raise exception 'ERR_INVALID_EMAIL';
    end if;
    if v_document is not null then
        -- The usual punctuation of a CPF or CNPJ is tolerated; anything else is not a document.
        v_document := regexp_replace(v_document, '[.\-/ ]', '', 'g');
        if v_document !~ '^[0-9]+$' or not app_private.is_valid_document(v_document) then
            raise exception 'ERR_DOCUMENT_INVALID';
        end if;
        if exists (select 1
                   from public.suppliers s
                   where s.organization_id = p_organization_id
                     and s.document = v_document
                     and s.id is distinct from p_supplier_id) then
            raise exception 'ERR_DOCUMENT_DUPLICATE';
        end if;
    end if;
    v_row.document := v_document;
    return v_row;
end
$$;

revoke execute on function app_private.supplier_fields(uuid, uuid, text, text, text, text, text, text, text)
    from public, anon;

-- The product form creates suppliers inline, so manage_products may create them too.
create function public.create_supplier(
    p_name text,
    p_trade_name text,
    p_document text,
    p_phone text,
    p_email text,
    p_address text,
    p_notes text
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member :=
        app_private.require_any_permission(array['manage_suppliers', 'manage_products']);
    v_fields public.suppliers := app_private.supplier_fields(
        v_member.organization_id, null, p_name, p_trade_name, p_document, p_phone, p_email,
        p_address, p_notes);
    v_row public.suppliers;
begin
    begin
        insert into public.suppliers (organization_id, name, trade_name, document, phone, email,
                                      address, notes)
        values (v_member.organization_id, v_fields.name, v_fields.trade_name, v_fields.document,
                v_fields.phone, v_fields.email, v_fields.address, v_fields.notes)
        returning * into v_row;
    exception
        -- The same document inserted by someone else since the check.
        when unique_violation then
            raise exception 'ERR_DOCUMENT_DUPLICATE';
    end;
    perform app_private.write_audit(v_member, 'supplier_create', 'suppliers', v_row.id, null, null,
                                    to_jsonb(v_row));
    return to_jsonb(v_row);
end
$$;

create function public.update_supplier(
    p_supplier_id uuid,
    p_name text,
    p_trade_name text,
    p_document text,
    p_phone text,
    p_email text,
    p_address text,
    p_notes text
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_suppliers');
    v_old public.suppliers;
    v_fields public.suppliers;
    v_row public.suppliers;
begin
    select s.* into v_old
      from public.suppliers s
     where s.id = p_supplier_id and s.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_SUPPLIER_NOT_FOUND';
    end if;
    v_fields := app_private.supplier_fields(v_member.organization_id, p_supplier_id, p_name,
                                            p_trade_name, p_document, p_phone, p_email, p_address,
                                            p_notes);
    begin
        update public.suppliers
           set name = v_fields.name, trade_name = v_fields.trade_name, document = v_fields.document,
               phone = v_fields.phone, email = v_fields.email, address = v_fields.address,
               notes = v_fields.notes
         where id = p_supplier_id
        returning * into v_row;
    exception
        when unique_violation then
            raise exception 'ERR_DOCUMENT_DUPLICATE';
    end;
    perform app_private.write_audit(v_member, 'supplier_update', 'suppliers', v_row.id, null,
                                    to_jsonb(v_old), to_jsonb(v_row));
    return to_jsonb(v_row);
end
$$;

create function public.set_supplier_status(p_supplier_id uuid, p_status text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_suppliers');
    v_old public.suppliers;
begin
    select s.* into v_old
      from public.suppliers s
     where s.id = p_supplier_id and s.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_SUPPLIER_NOT_FOUND';
    end if;
    if p_status is null or p_status not in ('active', 'inactive') then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    update public.suppliers set status = p_status where id = p_supplier_id;
    perform app_private.write_audit(v_member, 'supplier_status', 'suppliers', p_supplier_id, null,
                                    jsonb_build_object('status', v_old.status),
                                    jsonb_build_object('status', p_status));
end
$$;

-- The photo must lie in the organization's supplier folder; null or blank clears it.
create function public.set_supplier_photo(p_supplier_id uuid, p_photo_path text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_suppliers');
    v_path text := nullif(btrim(p_photo_path), '');
    v_old public.suppliers;
begin
    select s.* into v_old
      from public.suppliers s
     where s.id = p_supplier_id and s.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_SUPPLIER_NOT_FOUND';
    end if;
    if v_path is not null
        and not app_private.is_photo_path(v_path, v_member.organization_id::text || '/suppliers/') then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    update public.suppliers set photo_path = v_path where id = p_supplier_id;
    perform app_private.write_audit(v_member, 'supplier_photo', 'suppliers', p_supplier_id, null,
                                    jsonb_build_object('photo_path', v_old.photo_path),
                                    jsonb_build_object('photo_path', v_path));
end
$$;

-- Product links go with the supplier; entries, payables and movements keep its name in their
-- snapshots and lose only the reference.
create function public.delete_supplier_hard(p_supplier_id uuid)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_suppliers');
    v_old public.suppliers;
begin
    select s.* into v_old
      from public.suppliers s
     where s.id = p_supplier_id and s.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_SUPPLIER_NOT_FOUND';
    end if;
    delete from public.suppliers where id = p_supplier_id;
    perform app_private.write_audit(v_member, 'supplier_delete', 'suppliers', p_supplier_id, null,
                                    to_jsonb(v_old), null);
end
$$;

revoke execute on function public.create_supplier(text, text, text, text, text, text, text) from public, anon;
revoke execute on function public.update_supplier(uuid, text, text, text, text, text, text, text)
    from public, anon;
revoke execute on function public.set_supplier_status(uuid, text) from public, anon;
revoke execute on function public.set_supplier_photo(uuid, text) from public, anon;
revoke execute on function public.delete_supplier_hard(uuid) from public, anon;

grant execute on function public.create_supplier(text, text, text, text, text, text, text) to authenticated;
grant execute on function public.update_supplier(uuid, text, text, text, text, text, text, text)
    to authenticated;
grant execute on function public.set_supplier_status(uuid, text) to authenticated;
grant execute on function public.set_supplier_photo(uuid, text) to authenticated;
grant execute on function public.delete_supplier_hard(uuid) to authenticated;
