-- Movements typed on the movements tab, the settlement of a sale paid later, and who reads
-- salary payables. Money writers take the organization lock (key share) before any closed-period
-- check, so a closing either sees the whole write or none of it.

-- Salaries are private to holders of view_salary. The client reads payables straight from the
-- table with embeds that the server derives from foreign keys, which a view would not have, so
-- salary rows are withheld by the policy instead of masked: a member without view_salary neither
-- lists nor sums them.
drop policy accounts_payable_select on public.accounts_payable;
create policy accounts_payable_select on public.accounts_payable
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id())
           and (select app_private.has_permission('view_financial'))
           and (salary_config_id is null or (select app_private.has_permission('view_salary'))));

-- A movement as the movements tab reads it: the row with the names of its category, supplier and
-- customer.
create function app_private.financial_movement_json(p_movement_id uuid)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    return (
        select to_jsonb(m) || jsonb_build_object(
                   'financial_categories', (select jsonb_build_object('name', c.name)
                                              from public.financial_categories c where c.id = m.category_id),
                   'suppliers', (select jsonb_build_object('name', s.name)
                                   from public.suppliers s where s.id = m.supplier_id),
                   'customers', (select jsonb_build_object('name', c.name)
                                   from public.customers c where c.id = m.customer_id))
          from public.financial_movements m
         where m.id = p_movement_id);
end
$$;

-- The category chosen for money of one direction, share-locked so it cannot be deleted under the
-- write. The category the record already holds is accepted as it is, even when switched off
-- since: editing a record must not force a new category on it.
create function app_private.money_category(
    p_member app_private.member,
    p_category_id uuid,
    p_movement_type text,
    p_current_id uuid default null
)
returns uuid
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_category public.financial_categories;
begin
    if p_category_id is null then
        return null;
    end if;
    select c.* into v_category
      from public.financial_categories c
     where c.id = p_category_id and c.organization_id = p_member.organization_id
       for key share;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    if v_category.id is distinct from p_current_id
        and (v_category.status <> 'active' or v_category.movement_type <> p_movement_type) then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    return v_category.id;
end
$$;

-- The supplier paid or the customer paying, share-locked for the write; null stays null.
create function app_private.money_supplier(p_member app_private.member, p_supplier_id uuid)
returns public.suppliers
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_row public.suppliers;
begin
    if p_supplier_id is null then
        return null;
    end if;
    select s.* into v_row
      from public.suppliers s
     where s.id = p_supplier_id and s.organization_id = p_member.organization_id
       for key share;
    if not found then
        raise exception 'ERR_SUPPLIER_NOT_FOUND';
    end if;
    return v_row;
end
$$;

create function app_private.money_customer(p_member app_private.member, p_customer_id uuid)
returns public.customers
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_row public.customers;
begin
    if p_customer_id is null then
        return null;
    end if;
    select c.* into v_row
      from public.customers c
     where c.id = p_customer_id and c.organization_id = p_member.organization_id
       for key share;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    return v_row;
end
$$;

-- A description and an amount of money as every money form sends them: text of 1 to 200
-- characters once trimmed, more than zero once rounded to cents.
create function app_private.money_description(p_description text, p_amount numeric)
returns text
language plpgsql
immutable
set search_path = ''
as $$
declare
    v_description text := btrim(p_description);
begin
    if v_description is null or v_description = '' or char_length(v_description) > 200
        or p_amount is null or round(p_amount, 2) <= 0 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    return v_description;
end
$$;

-- A manual movement, dated now or at a local time of the organization. A date inside a closed
-- period is refused; a movement dated now never is, because closings end before the instant they
-- are made.
create function public.create_financial_movement(
    p_movement_type text,
    p_amount numeric,
    p_description text,
    p_category_id uuid,
    p_supplier_id uuid,
    p_customer_id uuid,
    p_movement_at text,
    p_notes text
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_financial_movement');
    v_description text;
    v_at timestamptz;
    v_category uuid;
    v_supplier public.suppliers;
    v_customer public.customers;
    v_movement public.financial_movements;
begin
    if p_movement_type is null or p_movement_type not in ('in', 'out') then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    v_description := app_private.money_description(p_description, p_amount);
    v_at := coalesce(app_private.parse_local_instant(p_movement_at, v_member.time_zone), now());

    perform app_private.lock_organization(v_member.organization_id, false);
    perform app_private.assert_period_open(v_member.organization_id, v_at);
    v_category := app_private.money_category(v_member, p_category_id, p_movement_type);
    -- Money out is paid to a supplier, money in comes from a customer; the other is ignored.
    if p_movement_type = 'out' then
        v_supplier := app_private.money_supplier(v_member, p_supplier_id);
    else
        v_customer := app_private.money_customer(v_member, p_customer_id);
    end if;

    insert into public.financial_movements (organization_id, movement_type, category_id, supplier_id,
                                            supplier_name_snapshot, customer_id, customer_name_snapshot, amount,
                                            description, origin, status, notes, movement_at, created_by)
    values (v_member.organization_id, p_movement_type, v_category, v_supplier.id, v_supplier.name, v_customer.id,
            v_customer.name, round(p_amount, 2), v_description, 'manual', 'posted', nullif(btrim(p_notes), ''),
            v_at, v_member.profile_id)
    returning * into v_movement;
    perform app_private.write_audit(v_member, 'financial_movement_create', 'financial_movements', v_movement.id,
                                    null, null, to_jsonb(v_movement));
    return app_private.financial_movement_json(v_movement.id);
end
$$;

-- A sale paid later is paid: its pending income becomes posted at the payment instant, with the
-- method really used, and the sale stops reading "pending". The pending income was in no
-- closing's totals, so only the payment instant is checked against closed periods: a sale of a
-- closed month is settled normally in the next one.
create function public.set_sale_pending_paid(
    p_movement_id uuid,
    p_payment_method text,
    p_paid_at text
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_financial_movement');
    v_code text := btrim(p_payment_method);
    v_paid_at timestamptz;
    v_sale_id uuid;
    v_sale public.sales;
    v_movement public.financial_movements;
begin
    v_paid_at := coalesce(app_private.parse_local_instant(p_paid_at, v_member.time_zone), now());
    if v_code is null or v_code = 'pending'
        or not exists (select 1
                         from public.payment_methods m
                        where m.organization_id = v_member.organization_id and m.code = v_code and m.active) then
        raise exception 'ERR_INVALID_VALUES';
    end if;

    -- Read unlocked only to find the sale: the sale is locked before its money (design §5.1), so
    -- settling and cancelling one sale queue on the sale row.
    select m.reference_id into v_sale_id
      from public.financial_movements m
     where m.id = p_movement_id and m.organization_id = v_member.organization_id;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    perform app_private.lock_organization(v_member.organization_id, false);
    select s.* into v_sale
      from public.sales s
     where s.id = v_sale_id and s.organization_id = v_member.organization_id
       for update;
    select m.* into strict v_movement
      from public.financial_movements m
     where m.id = p_movement_id
       for update;
    if v_movement.status <> 'pending' or v_movement.origin <> 'sale' or v_sale.id is null
        or v_sale.status <> 'completed' then
        raise exception 'ERR_NOT_PENDING';
    end if;
    perform app_private.assert_period_open(v_member.organization_id, v_paid_at);

    update public.financial_movements
       set status = 'posted', payment_method = v_code, paid_at = v_paid_at, movement_at = v_paid_at
     where id = v_movement.id;
    update public.sales set payment_method = v_code, due_date = null where id = v_sale.id;
    perform app_private.write_audit(v_member, 'sale_payment_receive', 'sales', v_sale.id, null,
                                    jsonb_build_object('payment_method', v_sale.payment_method,
                                                       'due_date', v_sale.due_date,
                                                       'movement_status', v_movement.status,
                                                       'movement_at', v_movement.movement_at),
                                    jsonb_build_object('payment_method', v_code,
                                                       'due_date', null,
                                                       'movement_id', v_movement.id,
                                                       'movement_status', 'posted',
                                                       'paid_at', v_paid_at,
                                                       'amount', v_movement.amount));
    return app_private.financial_movement_json(v_movement.id);
end
$$;

revoke execute on function app_private.financial_movement_json(uuid) from public, anon;
revoke execute on function app_private.money_category(app_private.member, uuid, text, uuid) from public, anon;
revoke execute on function app_private.money_description(text, numeric) from public, anon;
revoke execute on function app_private.money_supplier(app_private.member, uuid) from public, anon;
revoke execute on function app_private.money_customer(app_private.member, uuid) from public, anon;
revoke execute on function public.create_financial_movement(text, numeric, text, uuid, uuid, uuid, text, text)
    from public, anon;
revoke execute on function public.set_sale_pending_paid(uuid, text, text) from public, anon;
grant execute on function public.create_financial_movement(text, numeric, text, uuid, uuid, uuid, text, text)
    to authenticated;
grant execute on function public.set_sale_pending_paid(uuid, text, text) to authenticated;
