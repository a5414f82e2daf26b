-- Products: registration, edits, status, deletion, price, options, pictures and suppliers.

-- The fields of a product as create_product and update_product store them. p_current is the
-- product being edited (null when creating): it may keep its barcode, and its sector and unit
-- even when they were deactivated since.
create function app_private.product_fields(
    p_organization_id uuid,
    p_current public.products,
    p_name text,
    p_description text,
    p_barcode text,
    p_sector_id uuid,
    p_unit_id uuid,
    p_min_stock numeric,
    p_sale_price numeric,
    p_purchase_price numeric
)
returns public.products
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_row public.products;
begin
    v_row.organization_id := p_organization_id;
    v_row.name := btrim(p_name);
    if coalesce(v_row.name, '') = '' then
        raise exception 'ERR_NAME_REQUIRED';
    end if;
    if char_length(v_row.name) > 200 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    v_row.description := nullif(btrim(p_description), '');
    v_row.barcode := nullif(btrim(p_barcode), '');
    if char_length(v_row.barcode) not between 4 and 64 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if v_row.barcode is not null and exists (
        select 1
        from public.products p
        where p.organization_id = p_organization_id
          and p.barcode = v_row.barcode
          and p.id is distinct from p_current.id) then
        raise exception 'ERR_BARCODE_DUPLICATE';
    end if;
    if p_unit_id is null then
        raise exception 'ERR_UNIT_REQUIRED';
    end if;
    if p_unit_id is distinct from p_current.unit_id and not exists (
        select 1
        from public.units u
        where u.id = p_unit_id
          and (u.is_system or u.organization_id = p_organization_id)
          and u.status = 'active') then
        raise exception 'ERR_UNIT_INVALID';
    end if;
    v_row.unit_id := p_unit_id;
    if p_sector_id is not null and p_sector_id is distinct from p_current.sector_id and not exists (
        select 1
        from public.product_sectors s
        where s.id = p_sector_id
          and s.organization_id = p_organization_id
          and s.status = 'active') then
        raise exception 'ERR_SECTOR_INVALID';
    end if;
    v_row.sector_id := p_sector_id;
    if p_min_stock is null or p_min_stock < 0 or p_sale_price is null or p_sale_price < 0
        or p_purchase_price < 0 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    v_row.min_stock := p_min_stock;
    v_row.sale_price := round(p_sale_price, 2);
    v_row.purchase_price := round(p_purchase_price, 2);
    return v_row;
end
$$;

revoke execute on function app_private.product_fields(uuid, public.products, text, text, text, uuid, uuid,
    numeric, numeric, numeric) from public, anon;

-- The product row of the caller's organization, locked; another organization's row is not found.
create function app_private.lock_product(p_member app_private.member, p_product_id uuid)
returns public.products
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_row public.products;
begin
    select p.* into v_row
      from public.products p
     where p.id = p_product_id and p.organization_id = p_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    return v_row;
end
$$;

revoke execute on function app_private.lock_product(app_private.member, uuid) from public, anon;

-- Stock already on hand when the product is registered is booked like any other stock: a cost
-- layer at the purchase price (0 when none was given) and an adjustment movement. Both costing
-- methods then start from the same figure.
create function public.create_product(
    p_name text,
    p_description text,
    p_barcode text,
    p_sector_id uuid,
    p_unit_id uuid,
    p_min_stock numeric,
    p_sale_price numeric,
    p_initial_stock numeric,
    p_purchase_price numeric
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('create_products');
    v_fields public.products := app_private.product_fields(
        v_member.organization_id, null, p_name, p_description, p_barcode, p_sector_id, p_unit_id,
        p_min_stock, p_sale_price, p_purchase_price);
    v_cost numeric := coalesce(v_fields.purchase_price, 0);
    v_row public.products;
begin
    if p_initial_stock is null or p_initial_stock < 0 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if p_initial_stock <> trunc(p_initial_stock)
        and not (select u.allows_decimal from public.units u where u.id = v_fields.unit_id) then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    begin
        insert into public.products (organization_id, name, description, barcode, sector_id, unit_id,
                                     min_stock, sale_price, purchase_price)
        values (v_member.organization_id, v_fields.name, v_fields.description, v_fields.barcode,
                v_fields.sector_id, v_fields.unit_id, v_fields.min_stock, v_fields.sale_price,
                v_fields.purchase_price)
        returning * into v_row;
    exception
        -- The same barcode registered by someone else since the check.
        when unique_violation then
            raise exception 'ERR_BARCODE_DUPLICATE';
    end;
    if p_initial_stock > 0 then
        perform app_private.apply_stock_in(v_row.id, p_initial_stock, v_cost, null, now());
        insert into public.stock_movements (organization_id, product_id, type, origin, quantity,
                                            previous_stock, resulting_stock, unit_cost, total_cost,
                                            justification, notes, created_by)
        values (v_member.organization_id, v_row.id, 'adjustment', 'internal', p_initial_stock,
                0, p_initial_stock, v_cost, round(p_initial_stock * v_cost, 2),
                'Estoque inicial', 'Estoque inicial', v_member.profile_id);
        select p.* into v_row from public.products p where p.id = v_row.id;
    end if;
    perform app_private.write_audit(v_member, 'product_create', 'products', v_row.id, null, null,
                                    to_jsonb(v_row));
    return to_jsonb(v_row);
end
$$;

-- Every column takes the value given (null clears the optional ones). Changing the price needs
-- change_sale_price as well and leaves a line in the price history; sending the stored price
-- needs nothing more.
create function public.update_product(
    p_product_id uuid,
    p_name text,
    p_description text,
    p_barcode text,
    p_sector_id uuid,
    p_unit_id uuid,
    p_min_stock numeric,
    p_sale_price numeric,
    p_purchase_price numeric
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('edit_products');
    v_old public.products := app_private.lock_product(v_member, p_product_id);
    v_fields public.products := app_private.product_fields(
        v_member.organization_id, v_old, p_name, p_description, p_barcode, p_sector_id, p_unit_id,
        p_min_stock, p_sale_price, p_purchase_price);
    v_row public.products;
begin
    if v_fields.sale_price <> v_old.sale_price
        and not app_private.caller_has(v_member, 'change_sale_price') then
        raise exception 'ERR_PERMISSION_DENIED';
    end if;
    begin
        update public.products
           set name = v_fields.name, description = v_fields.description, barcode = v_fields.barcode,
               sector_id = v_fields.sector_id, unit_id = v_fields.unit_id,
               min_stock = v_fields.min_stock, sale_price = v_fields.sale_price,
               purchase_price = v_fields.purchase_price
         where id = p_product_id
        returning * into v_row;
    exception
        when unique_violation then
            raise exception 'ERR_BARCODE_DUPLICATE';
    end;
    if v_row.sale_price <> v_old.sale_price then
        insert into public.product_price_history (organization_id, product_id, old_price, new_price,
                                                  created_by)
        values (v_member.organization_id, p_product_id, v_old.sale_price, v_row.sale_price,
                v_member.profile_id);
    end if;
    perform app_private.write_audit(v_member, 'product_update', 'products', p_product_id, null,
                                    to_jsonb(v_old), to_jsonb(v_row));
    return to_jsonb(v_row);
end
$$;

create function public.set_product_status(p_product_id uuid, p_status text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('deactivate_products');
    v_old public.products := app_private.lock_product(v_member, p_product_id);
begin
    if p_status is null or p_status not in ('active', 'inactive') then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    update public.products set status = p_status where id = p_product_id;
    perform app_private.write_audit(v_member, 'product_status', 'products', p_product_id, null,
                                    jsonb_build_object('status', v_old.status),
                                    jsonb_build_object('status', p_status));
end
$$;

-- Only a product that never moved can go: stock on hand, or any line of stock or price history
-- (opening stock included), keeps it. Sale lines join this check in the sales migration.
create function public.delete_product(p_product_id uuid)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('deactivate_products');
    v_old public.products := app_private.lock_product(v_member, p_product_id);
begin
    if v_old.current_stock <> 0 then
        raise exception 'ERR_PRODUCT_HAS_STOCK';
    end if;
    if exists (select 1 from public.stock_entries e where e.product_id = p_product_id)
        or exists (select 1 from public.stock_movements m where m.product_id = p_product_id)
        or exists (select 1 from public.product_price_history h where h.product_id = p_product_id) then
        raise exception 'ERR_PRODUCT_HAS_HISTORY';
    end if;
    delete from public.products where id = p_product_id;
    perform app_private.write_audit(v_member, 'product_delete', 'products', p_product_id, null,
                                    to_jsonb(v_old), null);
end
$$;

create function public.update_product_price(p_product_id uuid, p_new_price numeric, p_reason text)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('change_sale_price');
    v_old public.products;
    v_price numeric := round(p_new_price, 2);
    v_reason text := nullif(btrim(p_reason), '');
begin
    if v_price is null or v_price < 0 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    v_old := app_private.lock_product(v_member, p_product_id);
    if v_price <> v_old.sale_price then
        update public.products set sale_price = v_price where id = p_product_id;
        insert into public.product_price_history (organization_id, product_id, old_price, new_price,
                                                  reason, created_by)
        values (v_member.organization_id, p_product_id, v_old.sale_price, v_price, v_reason,
                v_member.profile_id);
    end if;
    perform app_private.write_audit(v_member, 'product_price_update', 'products', p_product_id, null,
                                    jsonb_build_object('sale_price', v_old.sale_price),
                                    jsonb_build_object('sale_price', v_price, 'reason', v_reason));
    return jsonb_build_object('product_id', p_product_id, 'old_price', v_old.sale_price,
                              'new_price', v_price);
end
$$;

-- Switching the method changes only the cost of later exits: layers are kept under both.
create function public.set_product_cost_method(p_product_id uuid, p_cost_method text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_products');
    v_old public.products := app_private.lock_product(v_member, p_product_id);
begin
    if p_cost_method is null or p_cost_method not in ('avg', 'fifo') then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    update public.products set cost_method = p_cost_method where id = p_product_id;
    perform app_private.write_audit(v_member, 'product_cost_method', 'products', p_product_id, null,
                                    jsonb_build_object('cost_method', v_old.cost_method),
                                    jsonb_build_object('cost_method', p_cost_method));
end
$$;

create function public.set_product_catalog(p_product_id uuid, p_show boolean)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_products');
    v_old public.products := app_private.lock_product(v_member, p_product_id);
begin
    if p_show is null then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    update public.products set show_in_catalog = p_show where id = p_product_id;
    perform app_private.write_audit(v_member, 'product_catalog', 'products', p_product_id, null,
                                    jsonb_build_object('show_in_catalog', v_old.show_in_catalog),
                                    jsonb_build_object('show_in_catalog', p_show));
end
$$;

create function public.set_product_create_payable(p_product_id uuid, p_create_payable boolean)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_products');
    v_old public.products := app_private.lock_product(v_member, p_product_id);
begin
    if p_create_payable is null then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    update public.products set create_payable = p_create_payable where id = p_product_id;
    perform app_private.write_audit(v_member, 'product_create_payable', 'products', p_product_id, null,
                                    jsonb_build_object('create_payable', v_old.create_payable),
                                    jsonb_build_object('create_payable', p_create_payable));
end
$$;

-- The client always sends the whole set: it replaces the stored one exactly, in the order given
-- (the first is the cover). Paths are taken as the client builds them, with or without a leading
-- `/` and the bucket name, and must then lie under `products/`.
create function public.set_product_images(p_product_id uuid, p_image_paths text[])
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('manage_products');
    v_paths text[];
    v_old jsonb;
begin
    perform app_private.lock_product(v_member, p_product_id);
    select coalesce(array_agg(regexp_replace(regexp_replace(btrim(i.path), '^/', ''), '^photos/', '')
                              order by i.position), '{}')
      into v_paths
      from unnest(p_image_paths) with ordinality as i (path, position);
    if cardinality(v_paths) > 3
        or exists (select 1 from unnest(v_paths) as i (path)
                   where coalesce(app_private.is_photo_path(i.path, 'products/'), false) = false) then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    select coalesce(jsonb_agg(pi.image_path order by pi.sort_order), '[]') into v_old
      from public.product_images pi
     where pi.product_id = p_product_id;
    delete from public.product_images where product_id = p_product_id;
    insert into public.product_images (organization_id, product_id, image_path, sort_order)
    select v_member.organization_id, p_product_id, i.path, i.position - 1
      from unnest(v_paths) with ordinality as i (path, position);
    perform app_private.write_audit(v_member, 'product_images', 'products', p_product_id, null,
                                    jsonb_build_object('image_paths', v_old),
                                    jsonb_build_object('image_paths', to_jsonb(v_paths)));
end
$$;

-- Replaces the product's suppliers with exactly the given ones; null or empty clears them.
create function public.set_product_suppliers(p_product_id uuid, p_supplier_ids uuid[])
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member :=
        app_private.require_any_permission(array['create_products', 'edit_products', 'manage_products']);
    v_ids uuid[] := coalesce(p_supplier_ids, '{}');
    v_old jsonb;
begin
    perform app_private.lock_product(v_member, p_product_id);
    if exists (select 1 from unnest(v_ids) as i (id)
               where not exists (select 1
                                 from public.suppliers s
                                 where s.id = i.id and s.organization_id = v_member.organization_id)) then
        raise exception 'ERR_SUPPLIER_NOT_FOUND';
    end if;
    select coalesce(jsonb_agg(ps.supplier_id order by ps.created_at, ps.supplier_id), '[]') into v_old
      from public.product_suppliers ps
     where ps.product_id = p_product_id;
    delete from public.product_suppliers where product_id = p_product_id;
    insert into public.product_suppliers (product_id, supplier_id, organization_id)
    select p_product_id, i.id, v_member.organization_id
      from unnest(v_ids) with ordinality as i (id, position)
     group by i.id
     order by min(i.position);
    perform app_private.write_audit(v_member, 'product_suppliers', 'products', p_product_id, null,
                                    jsonb_build_object('supplier_ids', v_old),
                                    jsonb_build_object('supplier_ids', to_jsonb(v_ids)));
end
$$;

revoke execute on function public.create_product(text, text, text, uuid, uuid, numeric, numeric, numeric, numeric)
    from public, anon;
revoke execute on function public.update_product(uuid, text, text, text, uuid, uuid, numeric, numeric, numeric)
    from public, anon;
revoke execute on function public.set_product_status(uuid, text) from public, anon;
revoke execute on function public.delete_product(uuid) from public, anon;
revoke execute on function public.update_product_price(uuid, numeric, text) from public, anon;
revoke execute on function public.set_product_cost_method(uuid, text) from public, anon;
revoke execute on function public.set_product_catalog(uuid, boolean) from public, anon;
revoke execute on function public.set_product_create_payable(uuid, boolean) from public, anon;
revoke execute on function public.set_product_images(uuid, text[]) from public, anon;
revoke execute on function public.set_product_suppliers(uuid, uuid[]) from public, anon;

grant execute on function public.create_product(text, text, text, uuid, uuid, numeric, numeric, numeric, numeric)
    to authenticated;
grant execute on function public.update_product(uuid, text, text, text, uuid, uuid, numeric, numeric, numeric)
    to authenticated;
grant execute on function public.set_product_status(uuid, text) to authenticated;
grant execute on function public.delete_product(uuid) to authenticated;
grant execute on function public.update_product_price(uuid, numeric, text) to authenticated;
grant execute on function public.set_product_cost_method(uuid, text) to authenticated;
grant execute on function public.set_product_catalog(uuid, boolean) to authenticated;
grant execute on function public.set_product_create_payable(uuid, boolean) to authenticated;
grant execute on function public.set_product_images(uuid, text[]) to authenticated;
grant execute on function public.set_product_suppliers(uuid, uuid[]) to authenticated;
