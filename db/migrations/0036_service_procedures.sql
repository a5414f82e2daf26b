-- Services: their writes and the sales figures the form shows. Every write needs register_sales,
-- the code that also lets a member sell them.

-- The fields of a service as create_service and update_service store them: trimmed, blanks as
-- null, a missing cost as 0, the picture inside the organization's service folder.
create function app_private.service_fields(
    p_organization_id uuid,
    p_name text,
    p_sale_price numeric,
    p_cost_price numeric,
    p_document text,
    p_notes text,
    p_photo_path text
)
returns public.services
language plpgsql
immutable
set search_path = ''
as $$
declare
    v_row public.services;
begin
    v_row.organization_id := p_organization_id;
    v_row.name := btrim(p_name);
    if coalesce(v_row.name, '') = '' then
        raise exception 'ERR_NAME_REQUIRED';
    end if;
    if char_length(v_row.name) > 120 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if p_sale_price is null or p_sale_price <= 0 or p_cost_price < 0 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    v_row.sale_price := round(p_sale_price, 2);
    v_row.cost_price := round(coalesce(p_cost_price, 0), 2);
    -- A price that rounds to zero cents would break the table's check with a less useful error.
    if v_row.sale_price <= 0 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    v_row.document := nullif(btrim(p_document), '');
    v_row.notes := nullif(btrim(p_notes), '');
    v_row.photo_path := nullif(btrim(p_photo_path), '');
    if v_row.photo_path is not null
        and not app_private.is_photo_path(v_row.photo_path, p_organization_id::text || '/services/') then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    return v_row;
end
$$;

revoke execute on function app_private.service_fields(uuid, text, numeric, numeric, text, text, text)
    from public, anon;

create function public.create_service(
    p_name text,
    p_sale_price numeric,
    p_cost_price numeric,
    p_document text,
    p_notes text,
    p_photo_path text
)
returns uuid
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_sales');
    v_fields public.services := app_private.service_fields(
        v_member.organization_id, p_name, p_sale_price, p_cost_price, p_document, p_notes, p_photo_path);
    v_row public.services;
begin
    insert into public.services (organization_id, name, document, cost_price, sale_price, photo_path, notes)
    values (v_member.organization_id, v_fields.name, v_fields.document, v_fields.cost_price,
            v_fields.sale_price, v_fields.photo_path, v_fields.notes)
    returning * into v_row;
    perform app_private.write_audit(v_member, 'service_create', 'services', v_row.id, null, null,
                                    to_jsonb(v_row));
    return v_row.id;
end
$$;

create function public.update_service(
    p_service_id uuid,
    p_name text,
    p_sale_price numeric,
    p_cost_price numeric,
    p_document text,
    p_notes text,
    p_photo_path text
)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_sales');
    v_old public.services;
    v_fields public.services;
    v_row public.services;
begin
    select s.* into v_old
      from public.services s
     where s.id = p_service_id and s.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    v_fields := app_private.service_fields(v_member.organization_id, p_name, p_sale_price, p_cost_price,
                                           p_document, p_notes, p_photo_path);
    update public.services
       set name = v_fields.name, document = v_fields.document, cost_price = v_fields.cost_price,
           sale_price = v_fields.sale_price, photo_path = v_fields.photo_path, notes = v_fields.notes
     where id = p_service_id
    returning * into v_row;
    perform app_private.write_audit(v_member, 'service_update', 'services', p_service_id, null,
                                    to_jsonb(v_old), to_jsonb(v_row));
end
$$;

create function public.set_service_status(p_service_id uuid, p_status text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_sales');
    v_old public.services;
begin
    select s.* into v_old
      from public.services s
     where s.id = p_service_id and s.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    if p_status is null or p_status not in ('active', 'inactive') then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    update public.services set status = p_status where id = p_service_id;
    perform app_private.write_audit(v_member, 'service_status', 'services', p_service_id, null,
                                    jsonb_build_object('status', v_old.status),
                                    jsonb_build_object('status', p_status));
end
$$;

-- Sale lines keep the service's name in their own snapshot, so a service can go at any time.
create function public.delete_service(p_service_id uuid)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_sales');
    v_old public.services;
begin
    select s.* into v_old
      from public.services s
     where s.id = p_service_id and s.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    delete from public.services where id = p_service_id;
    perform app_private.write_audit(v_member, 'service_delete', 'services', p_service_id, null,
                                    to_jsonb(v_old), null);
end
$$;

-- What a service sold. Sale lines arrive with the sales tables, whose file replaces this body with
-- the sums over completed sales; until then a service has sold nothing.
create function public.service_totals(p_service_id uuid)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_sales');
begin
    if not exists (select 1
                   from public.services s
                   where s.id = p_service_id and s.organization_id = v_member.organization_id) then
        raise exception 'ERR_NOT_FOUND';
    end if;
    return jsonb_build_array(jsonb_build_object('total_sales', 0, 'total_revenue', 0, 'total_profit', 0));
end
$$;

revoke execute on function public.create_service(text, numeric, numeric, text, text, text) from public, anon;
revoke execute on function public.update_service(uuid, text, numeric, numeric, text, text, text)
    from public, anon;
revoke execute on function public.set_service_status(uuid, text) from public, anon;
revoke execute on function public.delete_service(uuid) from public, anon;
revoke execute on function public.service_totals(uuid) from public, anon;

grant execute on function public.create_service(text, numeric, numeric, text, text, text) to authenticated;
grant execute on function public.update_service(uuid, text, numeric, numeric, text, text, text)
    to authenticated;
grant execute on function public.set_service_status(uuid, text) to authenticated;
grant execute on function public.delete_service(uuid) to authenticated;
grant execute on function public.service_totals(uuid) to authenticated;
