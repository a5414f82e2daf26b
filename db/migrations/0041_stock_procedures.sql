-- Stock entries, exits and adjustments, and their cancellations. Every procedure takes its locks
-- in the order of the design (organization, document, product, layers, accounts) and locks a row
-- before inserting rows that reference it: the foreign-key check of such an insert takes a share
-- lock on the referenced row, and two callers that both hold it and then ask to update the row
-- wait for each other until one of them is aborted as a deadlock.

-- A retried entry (a lost response, a second click) carries the id of its first attempt.
alter table public.stock_entries add column request_id uuid;
create unique index stock_entries_organization_id_request_id_key
    on public.stock_entries (organization_id, request_id) where request_id is not null;

-- The product as the stock lists embed it: its name and its pictures (the cover has sort_order 0).
create function app_private.product_embed(p_product_id uuid)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    return (
        select jsonb_build_object(
                   'name', p.name,
                   'product_images', coalesce((select jsonb_agg(jsonb_build_object('image_path', i.image_path,
                                                                                  'sort_order', i.sort_order)
                                                                order by i.id)
                                                 from public.product_images i
                                                where i.product_id = p.id), '[]'::jsonb))
          from public.products p
         where p.id = p_product_id);
end
$$;

create function app_private.stock_entry_json(p_entry_id uuid)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    return (
        select to_jsonb(e) || jsonb_build_object(
                   'product', app_private.product_embed(e.product_id),
                   'supplier', (select jsonb_build_object('name', s.name)
                                  from public.suppliers s where s.id = e.supplier_id))
          from public.stock_entries e
         where e.id = p_entry_id);
end
$$;

create function app_private.stock_movement_json(p_movement_id uuid)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    return (
        select to_jsonb(m) || jsonb_build_object(
                   'product', app_private.product_embed(m.product_id),
                   'withdrawal_sector', (select jsonb_build_object('name', w.name)
                                           from public.withdrawal_sectors w where w.id = m.withdrawal_sector_id))
          from public.stock_movements m
         where m.id = p_movement_id);
end
$$;

-- A quantity of a product: present, above zero (a count may be zero), at most three decimals,
-- and whole when the product's unit counts whole pieces.
create function app_private.check_stock_quantity(p_product public.products, p_quantity numeric,
                                                 p_zero_allowed boolean)
returns void
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    if p_quantity is null or p_quantity < 0 or (p_quantity = 0 and not p_zero_allowed)
        or p_quantity <> round(p_quantity, 3) then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if p_quantity <> trunc(p_quantity)
        and not (select u.allows_decimal from public.units u where u.id = p_product.unit_id) then
        raise exception 'ERR_INVALID_VALUES';
    end if;
end
$$;

-- The product a stock procedure works on, locked; it must still be sold.
create function app_private.lock_active_product(p_member app_private.member, p_product_id uuid)
returns public.products
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_row public.products := app_private.lock_product(p_member, p_product_id);
begin
    if v_row.status <> 'active' then
        raise exception 'ERR_PRODUCT_INACTIVE';
    end if;
    return v_row;
end
$$;

-- Goods received. The money goes either to payables, one per offset of the payment terms, or to
-- one posted outflow; a total of 0 books no money, and payables of nothing are refused. The
-- payables are split the way the terms page previews them: each of the first n - 1 is the
-- unrounded total divided by n, rounded to cents, and the last takes what is left of the rounded
-- total. Every amount is computed, and refused when not above zero, before anything is written.
create function public.create_stock_entry(
    p_product_id uuid,
    p_quantity numeric,
    p_unit_cost numeric,
    p_supplier_id uuid,
    p_effective_at text,
    p_notes text,
    p_create_payable boolean default false,
    p_installment_days integer[] default null,
    p_first_due_date date default null,
    p_request_id uuid default null
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_entries');
    v_payables boolean := coalesce(p_create_payable, false);
    v_unit_cost numeric := round(p_unit_cost, 2);
    v_at timestamptz;
    v_product public.products;
    v_supplier public.suppliers;
    v_existing uuid;
    v_count integer;
    v_total numeric;
    v_share numeric;
    v_amounts numeric[];
    v_series uuid;
    v_category uuid;
    v_suffix text;
    v_entry public.stock_entries;
begin
    if v_payables and not app_private.caller_has(v_member, 'manage_payable') then
        raise exception 'ERR_PERMISSION_DENIED';
    end if;
    if p_unit_cost is null or p_unit_cost < 0 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if v_payables then
        v_count := coalesce(cardinality(p_installment_days), 0);
        if v_count = 0 or p_first_due_date is null then
            raise exception 'ERR_PAYMENT_TERMS_REQUIRED';
        end if;
        if array_position(p_installment_days, null) is not null
            or exists (select 1 from unnest(p_installment_days) d where d < 0) then
            raise exception 'ERR_INVALID_VALUES';
        end if;
    end if;
    v_at := coalesce(app_private.parse_local_instant(p_effective_at, v_member.time_zone), now());

    perform app_private.lock_organization(v_member.organization_id, false);
    v_product := app_private.lock_product(v_member, p_product_id);
    -- Under the product lock, so a repeat sent while the first attempt runs waits and finds it.
    if p_request_id is not null then
        select e.id into v_existing
          from public.stock_entries e
         where e.organization_id = v_member.organization_id and e.request_id = p_request_id;
        if found then
            return app_private.stock_entry_json(v_existing);
        end if;
    end if;
    if v_product.status <> 'active' then
        raise exception 'ERR_PRODUCT_INACTIVE';
    end if;
    perform app_private.check_stock_quantity(v_product, p_quantity, false);
    if p_supplier_id is not null then
        select s.* into v_supplier
          from public.suppliers s
         where s.id = p_supplier_id and s.organization_id = v_member.organization_id
           for key share;
        if not found then
            raise exception 'ERR_SUPPLIER_NOT_FOUND';
        end if;
    end if;

    v_total := round(p_quantity * v_unit_cost, 2);
    if v_payables then
        v_share := round(p_quantity * v_unit_cost / v_count, 2);
        v_amounts := array_fill(v_share, array[v_count - 1]) || (v_total - (v_count - 1) * v_share);
        if exists (select 1 from unnest(v_amounts) a where a <= 0) then
            raise exception 'ERR_INVALID_VALUES';
        end if;
    elsif v_total > 0 then
        perform app_private.assert_period_open(v_member.organization_id, v_at);
    end if;

    begin
        insert into public.stock_entries (organization_id, product_id, supplier_id, supplier_name_snapshot,
                                          quantity, unit_cost, total_cost, effective_at, notes,
                                          create_payable, request_id, created_by)
        values (v_member.organization_id, v_product.id, v_supplier.id, v_supplier.name, p_quantity,
                v_unit_cost, v_total, v_at, nullif(btrim(p_notes), ''), v_payables, p_request_id,
                v_member.profile_id)
        returning * into v_entry;
    exception
        -- The same request for another product, committed since the check above.
        when unique_violation then
            select e.id into strict v_existing
              from public.stock_entries e
             where e.organization_id = v_member.organization_id and e.request_id = p_request_id;
            return app_private.stock_entry_json(v_existing);
    end;
    perform app_private.apply_stock_in(v_product.id, p_quantity, v_unit_cost, v_entry.id, v_at);

    select c.id into v_category
      from public.financial_categories c
     where c.organization_id = v_member.organization_id and c.system_key = 'stock_purchases';
    if v_payables then
        if v_count > 1 then
            v_series := gen_random_uuid();
        end if;
        for k in 1 .. v_count loop
            v_suffix := case when v_count > 1 then format(' — parcela %s/%s', k, v_count) else '' end;
            insert into public.accounts_payable (organization_id, supplier_id, supplier_name_snapshot, category_id,
                                                 stock_entry_id, description, amount, due_date, reference_id,
                                                 series_index, created_by)
            values (v_member.organization_id, v_supplier.id, v_supplier.name, v_category, v_entry.id,
                    left(v_product.name, 200 - char_length(v_suffix)) || v_suffix, v_amounts[k],
                    p_first_due_date + p_installment_days[k], v_series,
                    case when v_count > 1 then k end, v_member.profile_id);
        end loop;
    elsif v_total > 0 then
        insert into public.financial_movements (organization_id, movement_type, category_id, supplier_id,
                                                supplier_name_snapshot, amount, description, origin,
                                                reference_id, status, movement_at, created_by)
        values (v_member.organization_id, 'out', v_category, v_supplier.id, v_supplier.name, v_total,
                left('Entrada de estoque: ' || v_product.name, 200), 'stock_entry', v_entry.id, 'posted', v_at,
                v_member.profile_id);
    end if;

    perform app_private.write_audit(v_member, 'stock_entry_create', 'stock_entries', v_entry.id, null, null,
                                    to_jsonb(v_entry));
    return app_private.stock_entry_json(v_entry.id);
end
$$;

-- Goods taken out for a withdrawal sector. The movement is written first, since the layers it
-- consumes are recorded against it, and then given its cost.
create function public.create_stock_exit(
    p_product_id uuid,
    p_quantity numeric,
    p_withdrawal_sector_id uuid,
    p_effective_at text,
    p_notes text
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_exits');
    v_at timestamptz := coalesce(app_private.parse_local_instant(p_effective_at, v_member.time_zone), now());
    v_product public.products := app_private.lock_active_product(v_member, p_product_id);
    v_cost numeric;
    v_movement public.stock_movements;
begin
    perform app_private.check_stock_quantity(v_product, p_quantity, false);
    -- Held until commit, so deleting the sector meanwhile waits and then finds it in use.
    perform 1
       from public.withdrawal_sectors w
      where w.id = p_withdrawal_sector_id and w.organization_id = v_member.organization_id
        and w.status = 'active'
        for key share;
    if not found then
        raise exception 'ERR_SECTOR_INVALID';
    end if;
    insert into public.stock_movements (organization_id, product_id, type, origin, quantity, previous_stock,
                                        resulting_stock, withdrawal_sector_id, notes, effective_at, created_by)
    values (v_member.organization_id, v_product.id, 'exit', 'internal', p_quantity, v_product.current_stock,
            v_product.current_stock - p_quantity, p_withdrawal_sector_id, nullif(btrim(p_notes), ''), v_at,
            v_member.profile_id)
    returning * into v_movement;
    v_cost := app_private.apply_stock_out(v_product.id, p_quantity, v_movement.id);
    update public.stock_movements
       set unit_cost = v_cost, total_cost = round(p_quantity * v_cost, 2)
     where id = v_movement.id
    returning * into v_movement;
    perform app_private.write_audit(v_member, 'stock_exit_create', 'stock_movements', v_movement.id, null, null,
                                    to_jsonb(v_movement));
    return app_private.stock_movement_json(v_movement.id);
end
$$;

-- The stock is set to what was counted. A gain comes in as a layer at the average (else the
-- purchase price, else 0), which leaves the average as it was; a loss goes out like an exit.
create function public.create_stock_adjustment(
    p_product_id uuid,
    p_counted_quantity numeric,
    p_justification text,
    p_effective_at text,
    p_notes text
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('adjust_stock');
    v_justification text := btrim(p_justification);
    v_at timestamptz;
    v_product public.products;
    v_delta numeric;
    v_cost numeric;
    v_movement public.stock_movements;
begin
    if coalesce(char_length(v_justification), 0) < 3 then
        raise exception 'ERR_JUSTIFICATION_REQUIRED';
    end if;
    v_at := coalesce(app_private.parse_local_instant(p_effective_at, v_member.time_zone), now());
    v_product := app_private.lock_active_product(v_member, p_product_id);
    perform app_private.check_stock_quantity(v_product, p_counted_quantity, true);
    v_delta := p_counted_quantity - v_product.current_stock;
    if v_delta = 0 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    insert into public.stock_movements (organization_id, product_id, type, origin, quantity, previous_stock,
                                        resulting_stock, justification, notes, effective_at, created_by)
    values (v_member.organization_id, v_product.id, 'adjustment', 'internal', v_delta, v_product.current_stock,
            p_counted_quantity, v_justification, nullif(btrim(p_notes), ''), v_at, v_member.profile_id)
    returning * into v_movement;
    if v_delta > 0 then
        v_cost := coalesce(v_product.avg_cost, v_product.purchase_price, 0);
        perform app_private.apply_stock_in(v_product.id, v_delta, v_cost, null, v_at);
    else
        v_cost := app_private.apply_stock_out(v_product.id, -v_delta, v_movement.id);
    end if;
    update public.stock_movements
       set unit_cost = v_cost, total_cost = round(abs(v_delta) * v_cost, 2)
     where id = v_movement.id
    returning * into v_movement;
    perform app_private.write_audit(v_member, 'stock_adjustment_create', 'stock_movements', v_movement.id,
                                    v_justification, null, to_jsonb(v_movement));
    return app_private.stock_movement_json(v_movement.id);
end
$$;

-- The goods go back to the supplier and the purchase is undone: pending payables are cancelled
-- and the outflow reversed. Refused when the goods are no longer in stock, when a payable was paid
-- (the payment must be undone first) or when the outflow lies in a closed period. The checks that
-- follow a write roll it back with the refusal.
create function public.cancel_stock_entry(p_entry_id uuid, p_justification text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_entries');
    v_justification text := nullif(btrim(p_justification), '');
    v_old public.stock_entries;
    v_new public.stock_entries;
    v_product public.products;
    v_movement public.financial_movements;
begin
    if v_justification is null then
        raise exception 'ERR_JUSTIFICATION_REQUIRED';
    end if;
    perform app_private.lock_organization(v_member.organization_id, false);
    select e.* into v_old
      from public.stock_entries e
     where e.id = p_entry_id and e.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    if v_old.status <> 'active' then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    v_product := app_private.lock_product(v_member, v_old.product_id);
    if v_product.current_stock < v_old.quantity then
        raise exception 'ERR_INSUFFICIENT_STOCK';
    end if;
    perform app_private.withdraw_entry_stock(v_product.id, v_old.id);

    perform 1
       from public.accounts_payable a
      where a.stock_entry_id = v_old.id
      order by a.series_index nulls first, a.id
        for update;
    if exists (select 1 from public.accounts_payable a where a.stock_entry_id = v_old.id and a.status = 'paid') then
        raise exception 'ERR_ENTRY_HAS_PAID_PAYABLES';
    end if;
    update public.accounts_payable
       set status = 'canceled', canceled_at = now()
     where stock_entry_id = v_old.id and status = 'pending';

    select m.* into v_movement
      from public.financial_movements m
     where m.organization_id = v_member.organization_id and m.origin = 'stock_entry'
       and m.reference_id = v_old.id and m.status = 'posted'
       for update;
    if found then
        perform app_private.assert_period_open(v_member.organization_id, v_movement.movement_at);
        update public.financial_movements
           set status = 'reversed', reversed_at = now()
         where id = v_movement.id;
    end if;

    update public.stock_entries
       set status = 'canceled', justification = v_justification, canceled_at = now()
     where id = v_old.id
    returning * into v_new;
    perform app_private.write_audit(v_member, 'stock_entry_cancel', 'stock_entries', v_old.id, v_justification,
                                    to_jsonb(v_old), to_jsonb(v_new));
end
$$;

-- An internal exit comes back once: the goods return to the layers they left, and a reversal
-- movement records it. Sale movements are reversed only by cancelling their sale.
create function public.cancel_stock_exit(p_movement_id uuid, p_justification text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_exits');
    v_justification text := nullif(btrim(p_justification), '');
    v_exit public.stock_movements;
    v_product public.products;
    v_reversal public.stock_movements;
begin
    if v_justification is null then
        raise exception 'ERR_JUSTIFICATION_REQUIRED';
    end if;
    select m.* into v_exit
      from public.stock_movements m
     where m.id = p_movement_id and m.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    if v_exit.type <> 'exit' or v_exit.origin <> 'internal' or v_exit.reference_id is not null
        or v_exit.reversed_at is not null then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    v_product := app_private.lock_product(v_member, v_exit.product_id);
    perform app_private.return_stock(v_product.id, v_exit.id, v_exit.quantity);
    begin
        insert into public.stock_movements (organization_id, product_id, type, origin, quantity, previous_stock,
                                            resulting_stock, unit_cost, total_cost, withdrawal_sector_id,
                                            reverses_movement_id, justification, created_by)
        values (v_member.organization_id, v_product.id, 'exit_reversal', 'internal', v_exit.quantity,
                v_product.current_stock, v_product.current_stock + v_exit.quantity, v_exit.unit_cost,
                v_exit.total_cost, v_exit.withdrawal_sector_id, v_exit.id, v_justification, v_member.profile_id)
        returning * into v_reversal;
    exception
        when unique_violation then
            raise exception 'ERR_INVALID_STATUS';
    end;
    update public.stock_movements set reversed_at = now() where id = v_exit.id;
    perform app_private.write_audit(v_member, 'stock_exit_cancel', 'stock_movements', v_exit.id, v_justification,
                                    to_jsonb(v_exit), to_jsonb(v_reversal));
end
$$;

revoke execute on function app_private.product_embed(uuid) from public, anon;
revoke execute on function app_private.stock_entry_json(uuid) from public, anon;
revoke execute on function app_private.stock_movement_json(uuid) from public, anon;
revoke execute on function app_private.check_stock_quantity(public.products, numeric, boolean) from public, anon;
revoke execute on function app_private.lock_active_product(app_private.member, uuid) from public, anon;
revoke execute on function public.create_stock_entry(uuid, numeric, numeric, uuid, text, text, boolean, integer[],
    date, uuid) from public, anon;
revoke execute on function public.create_stock_exit(uuid, numeric, uuid, text, text) from public, anon;
revoke execute on function public.create_stock_adjustment(uuid, numeric, text, text, text) from public, anon;
revoke execute on function public.cancel_stock_entry(uuid, text) from public, anon;
revoke execute on function public.cancel_stock_exit(uuid, text) from public, anon;

grant execute on function public.create_stock_entry(uuid, numeric, numeric, uuid, text, text, boolean, integer[],
    date, uuid) to authenticated;
grant execute on function public.create_stock_exit(uuid, numeric, uuid, text, text) to authenticated;
grant execute on function public.create_stock_adjustment(uuid, numeric, text, text, text) to authenticated;
grant execute on function public.cancel_stock_entry(uuid, text) to authenticated;
grant execute on function public.cancel_stock_exit(uuid, text) to authenticated;
