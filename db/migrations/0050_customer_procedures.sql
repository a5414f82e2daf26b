-- Customers: their register, their picture, their deletion (sales, receivables and movements keep
-- the name in their own snapshots), and what the profile page reads about their purchases.

-- The fields of a customer as create_customer and update_customer store them: trimmed, blanks as
-- null. The document and the e-mail are kept as typed, as the form keeps them: it checks only the
-- name, and a refusal here would reach the user as an error the form never explains.
create function app_private.customer_fields(
    p_organization_id uuid,
    p_name text,
    p_document text,
    p_phone text,
    p_email text,
    p_address text,
    p_notes text
)
returns public.customers
language plpgsql
immutable
set search_path = ''
as $$
declare
    v_row public.customers;
begin
    v_row.organization_id := p_organization_id;
    v_row.name := btrim(p_name);
    if coalesce(v_row.name, '') = '' then
        raise exception 'ERR_NAME_REQUIRED';
    end if;
    if char_length(v_row.name) < 2 then
        raise exception 'ERR_INVALID_NAME';
    end if;
    v_row.document := nullif(btrim(p_document), '');
    v_row.phone := nullif(btrim(p_phone), '');
    v_row.email := nullif(btrim(p_email), '');
    v_row.address := nullif(btrim(p_address), '');
    v_row.notes := nullif(btrim(p_notes), '');
    if char_length(v_row.name) > 120 or char_length(v_row.document) > 30
        or char_length(v_row.phone) > 20 or char_length(v_row.email) > 120
        or char_length(v_row.address) > 200 or char_length(v_row.notes) > 500 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    return v_row;
end
$$;

revoke execute on function app_private.customer_fields(uuid, text, text, text, text, text, text)
    from public, anon;

-- The customer of the caller's organization, locked for a change; another organization's is not
-- found.
create function app_private.lock_customer(p_member app_private.member, p_customer_id uuid)
returns public.customers
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_row public.customers;
begin
    select c.* into v_row
      from public.customers c
     where c.id = p_customer_id and c.organization_id = p_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    return v_row;
end
$$;

revoke execute on function app_private.lock_customer(app_private.member, uuid) from public, anon;

create function public.create_customer(
    p_name text,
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
    v_member app_private.member := app_private.require_permission('register_sales');
    v_fields public.customers := app_private.customer_fields(
        v_member.organization_id, p_name, p_document, p_phone, p_email, p_address, p_notes);
    v_row public.customers;
begin
    insert into public.customers (organization_id, name, document, phone, email, address, notes)
    values (v_member.organization_id, v_fields.name, v_fields.document, v_fields.phone, v_fields.email,
            v_fields.address, v_fields.notes)
    returning * into v_row;
    perform app_private.write_audit(v_member, 'customer_create', 'customers', v_row.id, null, null,
                                    to_jsonb(v_row));
    return to_jsonb(v_row);
end
$$;

create function public.update_customer(
    p_customer_id uuid,
    p_name text,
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
    v_member app_private.member := app_private.require_permission('register_sales');
    v_old public.customers := app_private.lock_customer(v_member, p_customer_id);
    v_fields public.customers := app_private.customer_fields(
        v_member.organization_id, p_name, p_document, p_phone, p_email, p_address, p_notes);
    v_row public.customers;
begin
    update public.customers
       set name = v_fields.name, document = v_fields.document, phone = v_fields.phone,
           email = v_fields.email, address = v_fields.address, notes = v_fields.notes
     where id = v_old.id
    returning * into v_row;
    perform app_private.write_audit(v_member, 'customer_update', 'customers', v_row.id, null,
                                    to_jsonb(v_old), to_jsonb(v_row));
    return to_jsonb(v_row);
end
$$;

create function public.set_customer_status(p_customer_id uuid, p_status text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_sales');
    v_old public.customers := app_private.lock_customer(v_member, p_customer_id);
begin
    if p_status is null or p_status not in ('active', 'inactive') then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    update public.customers set status = p_status where id = v_old.id;
    perform app_private.write_audit(v_member, 'customer_status', 'customers', v_old.id, null,
                                    jsonb_build_object('status', v_old.status),
                                    jsonb_build_object('status', p_status));
end
$$;

-- The photo must lie in the organization's customer folder; null or blank clears it.
create function public.set_customer_photo(p_customer_id uuid, p_photo_path text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_sales');
    v_path text := nullif(btrim(p_photo_path), '');
    v_old public.customers := app_private.lock_customer(v_member, p_customer_id);
begin
    if v_path is not null
        and not app_private.is_photo_path(v_path, v_member.organization_id::text || '/customers/') then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    update public.customers set photo_path = v_path where id = v_old.id;
    perform app_private.write_audit(v_member, 'customer_photo', 'customers', v_old.id, null,
                                    jsonb_build_object('photo_path', v_old.photo_path),
                                    jsonb_build_object('photo_path', v_path));
end
$$;

-- A customer with sales may go: the sales, receivables and movements lose the reference and keep
-- the name they were written with. The row lock waits for a sale being registered for them
-- (create_sale holds the customer key-shared until it commits).
create function public.delete_customer(p_customer_id uuid)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_sales');
    v_old public.customers := app_private.lock_customer(v_member, p_customer_id);
begin
    delete from public.customers where id = v_old.id;
    perform app_private.write_audit(v_member, 'customer_delete', 'customers', v_old.id, null,
                                    to_jsonb(v_old), null);
end
$$;

-- What the customer bought: cancelled sales are not purchases.
create function public.customer_totals(p_customer_id uuid)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_member app_private.member :=
        app_private.require_any_permission(array['register_sales', 'view_financial']);
begin
    if not exists (select 1 from public.customers c
                    where c.id = p_customer_id and c.organization_id = v_member.organization_id) then
        raise exception 'ERR_NOT_FOUND';
    end if;
    return (select jsonb_build_array(jsonb_build_object('total_sales', count(*)::integer,
                                                        'total_value', coalesce(sum(s.total), 0)))
              from public.sales s
             where s.customer_id = p_customer_id
               and s.organization_id = v_member.organization_id
               and s.status = 'completed');
end
$$;

-- Every sale of the customer, cancelled ones too (the page shows their status). Days and dates are
-- the organization's calendar: "7 days" is today and the six days before, from local midnight.
create function public.customer_sales_history(
    p_customer_id uuid,
    p_days integer,
    p_start date,
    p_end date,
    p_order text
)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_member app_private.member :=
        app_private.require_any_permission(array['register_sales', 'view_financial']);
    v_order text := coalesce(p_order, 'date_desc');
    v_from timestamptz;
    v_to timestamptz;
begin
    if not exists (select 1 from public.customers c
                    where c.id = p_customer_id and c.organization_id = v_member.organization_id) then
        raise exception 'ERR_NOT_FOUND';
    end if;
    if v_order not in ('date_desc', 'date_asc', 'total_desc', 'total_asc') then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if p_days is not null then
        if p_days <= 0 then
            raise exception 'ERR_INVALID_VALUES';
        end if;
        v_from := (app_private.org_today(v_member) - (p_days - 1))::timestamp at time zone v_member.time_zone;
    else
        v_from := p_start::timestamp at time zone v_member.time_zone;
        v_to := (p_end + 1)::timestamp at time zone v_member.time_zone;
    end if;
    return coalesce((
        select jsonb_agg(jsonb_build_object('sale_id', s.id, 'sold_at', s.sold_at, 'total', s.total,
                                            'payment_method', s.payment_method, 'status', s.status)
                         order by case when v_order = 'total_desc' then s.total end desc,
                                  case when v_order = 'total_asc' then s.total end asc,
                                  case when v_order = 'date_asc' then s.sold_at end asc,
                                  s.sold_at desc, s.id)
          from public.sales s
         where s.customer_id = p_customer_id
           and s.organization_id = v_member.organization_id
           and (v_from is null or s.sold_at >= v_from)
           and (v_to is null or s.sold_at < v_to)), '[]');
end
$$;

revoke execute on function public.create_customer(text, text, text, text, text, text) from public, anon;
revoke execute on function public.update_customer(uuid, text, text, text, text, text, text) from public, anon;
revoke execute on function public.set_customer_status(uuid, text) from public, anon;
revoke execute on function public.set_customer_photo(uuid, text) from public, anon;
revoke execute on function public.delete_customer(uuid) from public, anon;
revoke execute on function public.customer_totals(uuid) from public, anon;
revoke execute on function public.customer_sales_history(uuid, integer, date, date, text) from public, anon;

grant execute on function public.create_customer(text, text, text, text, text, text) to authenticated;
grant execute on function public.update_customer(uuid, text, text, text, text, text, text) to authenticated;
grant execute on function public.set_customer_status(uuid, text) to authenticated;
grant execute on function public.set_customer_photo(uuid, text) to authenticated;
grant execute on function public.delete_customer(uuid) to authenticated;
grant execute on function public.customer_totals(uuid) to authenticated;
grant execute on function public.customer_sales_history(uuid, integer, date, date, text) to authenticated;
