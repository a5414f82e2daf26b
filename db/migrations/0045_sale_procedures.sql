-- Registering, paying in installments and cancelling a sale. Locks follow the design's single
-- order (organization, sale, products by ascending id, their layers, then the sale's money and
-- installments), so concurrent sales of one product wait for each other and none oversells.

-- The sale form sends no price: every line is priced here, at the instant of saving, by the
-- promotion rule the form showed. Typed discounts are rounded to cents before anything is summed,
-- so the stored discount and the stored total always agree. A retry carrying the first attempt's
-- request id gets that sale back and writes nothing.
create function public.create_sale(
    p_items jsonb,
    p_customer_id uuid,
    p_payment_method text,
    p_notes text,
    p_discount numeric,
    p_due_date text,
    p_request_id uuid default null
)
returns jsonb
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_sales');
    v_uuid_pattern constant text := '^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$';
    v_code text := btrim(p_payment_method);
    v_discount numeric := round(coalesce(p_discount, 0), 2);
    v_now timestamptz := now();
    v_count integer;
    v_item jsonb;
    v_product_ids uuid[] := '{}';
    v_service_ids uuid[] := '{}';
    v_quantities numeric[] := '{}';
    v_line_discounts numeric[] := '{}';
    v_prices numeric[] := '{}';
    v_id text;
    v_product_id uuid;
    v_due date;
    v_customer public.customers;
    v_product public.products;
    v_service public.services;
    v_existing uuid;
    v_gross numeric := 0;
    v_subtotals numeric := 0;
    v_total numeric;
    v_cost numeric;
    v_total_cost numeric := 0;
    v_category uuid;
    v_sale public.sales;
    v_movement public.stock_movements;
begin
    if p_items is null or jsonb_typeof(p_items) <> 'array' or jsonb_array_length(p_items) = 0 then
        raise exception 'ERR_SALE_ITEMS_REQUIRED';
    end if;
    v_count := jsonb_array_length(p_items);
    for k in 0 .. v_count - 1 loop
        v_item := p_items -> k;
        if jsonb_typeof(v_item) <> 'object'
            or num_nonnulls(nullif(v_item -> 'product_id', 'null'), nullif(v_item -> 'service_id', 'null')) <> 1
            or jsonb_typeof(v_item -> 'quantity') is distinct from 'number'
            or coalesce(jsonb_typeof(v_item -> 'discount'), 'null') not in ('number', 'null') then
            raise exception 'ERR_INVALID_VALUES';
        end if;
        v_id := coalesce(v_item ->> 'product_id', v_item ->> 'service_id');
        if v_id !~ v_uuid_pattern then
            raise exception 'ERR_INVALID_VALUES';
        end if;
        v_product_ids := v_product_ids || (v_item ->> 'product_id')::uuid;
        v_service_ids := v_service_ids || (v_item ->> 'service_id')::uuid;
        v_quantities := v_quantities || (v_item ->> 'quantity')::numeric;
        v_line_discounts := v_line_discounts || round(coalesce((v_item ->> 'discount')::numeric, 0), 2);
        if v_quantities[k + 1] <= 0 or v_quantities[k + 1] <> round(v_quantities[k + 1], 3)
            or v_line_discounts[k + 1] < 0 then
            raise exception 'ERR_INVALID_VALUES';
        end if;
    end loop;

    -- "pending" is reserved and always offered by the form, whether its row is active or not.
    if v_code = 'pending' then
        v_due := (app_private.parse_local_instant(p_due_date, v_member.time_zone)
                  at time zone v_member.time_zone)::date;
        if v_due is null then
            raise exception 'ERR_DUE_DATE_REQUIRED';
        end if;
    elsif v_code is null or not exists (select 1
                                          from public.payment_methods m
                                         where m.organization_id = v_member.organization_id
                                           and m.code = v_code and m.active) then
        raise exception 'ERR_INVALID_VALUES';
    end if;

    perform app_private.lock_organization(v_member.organization_id, false);
    if p_customer_id is not null then
        select c.* into v_customer
          from public.customers c
         where c.id = p_customer_id and c.organization_id = v_member.organization_id
           for key share;
        if not found then
            raise exception 'ERR_NOT_FOUND';
        end if;
    end if;
    -- One lock per product, in ascending id, whatever the order of the cart.
    for v_product_id in select distinct l.id from unnest(v_product_ids) l (id) where l.id is not null order by l.id loop
        perform app_private.lock_product(v_member, v_product_id);
    end loop;
    -- Under the product locks, so a repeat sent while the first attempt runs waits and finds it.
    if p_request_id is not null then
        select s.id into v_existing
          from public.sales s
         where s.organization_id = v_member.organization_id and s.request_id = p_request_id;
        if found then
            return app_private.sale_json(v_existing);
        end if;
    end if;

    for k in 1 .. v_count loop
        if v_product_ids[k] is not null then
            select p.* into strict v_product from public.products p where p.id = v_product_ids[k];
            if v_product.status <> 'active' then
                raise exception 'ERR_PRODUCT_INACTIVE';
            end if;
            perform app_private.check_stock_quantity(v_product, v_quantities[k], false);
            -- Lines of one product are summed: together they may take the whole stock, no more.
            if (select sum(q) from unnest(v_product_ids, v_quantities) as l (id, q) where l.id = v_product.id)
                > v_product.current_stock then
                raise exception 'ERR_INSUFFICIENT_STOCK';
            end if;
            v_prices := v_prices || app_private.promotion_price(v_member.organization_id, v_product.id,
                                                                 v_product.sale_price, v_now);
        else
            select s.* into v_service
              from public.services s
             where s.id = v_service_ids[k] and s.organization_id = v_member.organization_id
               for key share;
            if not found then
                raise exception 'ERR_NOT_FOUND';
            end if;
            if v_service.status <> 'active' then
                raise exception 'ERR_INVALID_VALUES';
            end if;
            v_prices := v_prices || v_service.sale_price;
        end if;
        if v_line_discounts[k] > v_prices[k] * v_quantities[k] then
            raise exception 'ERR_INVALID_VALUES';
        end if;
        v_gross := v_gross + v_prices[k] * v_quantities[k];
        v_subtotals := v_subtotals + round(v_prices[k] * v_quantities[k] - v_line_discounts[k], 2);
    end loop;
    v_gross := round(v_gross, 2);
    if v_discount < 0 or v_discount > v_gross then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    v_total := v_subtotals - v_discount;
    if v_total < 0 then
        raise exception 'ERR_INVALID_VALUES';
    end if;

    begin
        insert into public.sales (organization_id, customer_id, customer_name_snapshot, created_by, sold_at,
                                  payment_method, due_date, gross_total, discount, total, notes, request_id)
        values (v_member.organization_id, v_customer.id, v_customer.name, v_member.auth_user_id, v_now, v_code,
                v_due, v_gross, v_discount, v_total, nullif(btrim(p_notes), ''), p_request_id)
        returning * into v_sale;
    exception
        -- The same request committed since the check above (a sale of services alone takes no
        -- product lock to wait on).
        when unique_violation then
            select s.id into strict v_existing
              from public.sales s
             where s.organization_id = v_member.organization_id and s.request_id = p_request_id;
            return app_private.sale_json(v_existing);
    end;

    for k in 1 .. v_count loop
        if v_product_ids[k] is not null then
            select p.* into strict v_product from public.products p where p.id = v_product_ids[k];
            insert into public.stock_movements (organization_id, product_id, type, origin, quantity,
                                                previous_stock, resulting_stock, reference_id, effective_at,
                                                created_by)
            values (v_member.organization_id, v_product.id, 'sale', 'sale', v_quantities[k],
                    v_product.current_stock, v_product.current_stock - v_quantities[k], v_sale.id, v_now,
                    v_member.profile_id)
            returning * into v_movement;
            v_cost := app_private.apply_stock_out(v_product.id, v_quantities[k], v_movement.id);
            update public.stock_movements
               set unit_cost = v_cost, total_cost = round(v_quantities[k] * v_cost, 2)
             where id = v_movement.id;
            insert into public.sale_items (organization_id, sale_id, line_number, line_type, product_id, quantity,
                                           unit_price, discount, subtotal, unit_cost, stock_movement_id)
            values (v_member.organization_id, v_sale.id, k, 'product', v_product.id, v_quantities[k], v_prices[k],
                    v_line_discounts[k], round(v_prices[k] * v_quantities[k] - v_line_discounts[k], 2), v_cost,
                    v_movement.id);
        else
            select s.* into strict v_service from public.services s where s.id = v_service_ids[k];
            v_cost := v_service.cost_price;
            insert into public.sale_items (organization_id, sale_id, line_number, line_type, service_id,
                                           service_name_snapshot, quantity, unit_price, discount, subtotal,
                                           unit_cost)
            values (v_member.organization_id, v_sale.id, k, 'service', v_service.id, v_service.name,
                    v_quantities[k], v_prices[k], v_line_discounts[k],
                    round(v_prices[k] * v_quantities[k] - v_line_discounts[k], 2), v_cost);
        end if;
        v_total_cost := v_total_cost + coalesce(v_cost, 0) * v_quantities[k];
    end loop;
    update public.sales set total_cost = round(v_total_cost, 2) where id = v_sale.id
    returning * into v_sale;

    -- The money: received now, or owed by the due date when the sale is paid later.
    if v_total > 0 then
        select c.id into v_category
          from public.financial_categories c
         where c.organization_id = v_member.organization_id and c.system_key = 'sales';
        insert into public.financial_movements (organization_id, movement_type, category_id, customer_id,
                                                customer_name_snapshot, amount, description, origin, reference_id,
                                                status, movement_at, due_date, payment_method, created_by)
        values (v_member.organization_id, 'in', v_category, v_customer.id, v_customer.name, v_total,
                left('Venda' || coalesce(' — ' || v_customer.name, ''), 200), 'sale', v_sale.id,
                case when v_code = 'pending' then 'pending' else 'posted' end, v_now, v_due, v_code,
                v_member.profile_id);
    end if;

    perform app_private.write_audit(v_member, 'sale_create', 'sales', v_sale.id, null, null,
                                    jsonb_build_object('gross_total', v_sale.gross_total,
                                                       'discount', v_sale.discount,
                                                       'total', v_sale.total,
                                                       'total_cost', v_sale.total_cost,
                                                       'payment_method', v_sale.payment_method,
                                                       'due_date', v_sale.due_date,
                                                       'customer_id', v_sale.customer_id,
                                                       'customer_name_snapshot', v_sale.customer_name_snapshot,
                                                       'line_count', v_count));
    return app_private.sale_json(v_sale.id);
end
$$;

-- The schedule of a credit sale, asked for right after the sale. Interest is simple, on the whole
-- total, at the rate of the method's first band that holds the count (none when the store bears
-- it); the installments add up to the total with interest, the last one taking the rounding, and
-- fall due month after month from the day of the sale. A count that would leave an installment
-- of nothing is refused before anything is written. The card operator settles the installments
-- with the store, which booked the money when the sale was made: they are stored paid when the
-- sale's money is posted, and pending only while the sale itself is still owed.
create function public.create_sale_installments(
    p_sale_id uuid,
    p_payment_method_id uuid,
    p_installments integer,
    p_total numeric
)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_sales');
    v_sale public.sales;
    v_new public.sales;
    v_method public.payment_methods;
    v_movement public.financial_movements;
    v_rate numeric;
    v_interest numeric;
    v_financed numeric;
    v_amounts numeric[];
    v_day date;
    v_paid boolean;
begin
    perform app_private.lock_organization(v_member.organization_id, false);
    select s.* into v_sale
      from public.sales s
     where s.id = p_sale_id and s.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    if v_sale.status <> 'completed' or v_sale.installments_count is not null then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    select m.* into v_method
      from public.payment_methods m
     where m.id = p_payment_method_id and m.organization_id = v_member.organization_id
       for key share;
    if not found or not v_method.active or not v_method.is_credit or v_method.code <> v_sale.payment_method
        or p_installments is null or p_installments < 2 or p_installments > v_method.max_installments
        or p_total is null or abs(p_total - v_sale.total) >= 0.005 then
        raise exception 'ERR_INVALID_VALUES';
    end if;

    select (b ->> 'rate')::numeric into v_rate
      from jsonb_array_elements(v_method.interest_config) with ordinality as e (b, position)
     where (b ->> 'min')::numeric <= p_installments and p_installments <= (b ->> 'max')::numeric
     order by position
     limit 1;
    if v_method.interest_absorbed_by_store or coalesce(v_rate, 0) <= 0 then
        v_interest := 0;
    else
        v_interest := round(v_sale.total * v_rate / 100, 2);
    end if;
    v_financed := v_sale.total + v_interest;
    v_amounts := app_private.split_amount(v_financed, p_installments);
    -- More installments than cents, or a share rounded up too far, leaves the last at 0 or less.
    if exists (select 1 from unnest(v_amounts) a where a <= 0) then
        raise exception 'ERR_INVALID_VALUES';
    end if;

    select m.* into v_movement
      from public.financial_movements m
     where m.organization_id = v_member.organization_id and m.origin = 'sale' and m.reference_id = v_sale.id
       and m.status in ('posted', 'pending')
       for update;
    if found and v_movement.status = 'posted' then
        -- Its amount changes: a period closed meanwhile keeps the total it counted.
        perform app_private.assert_period_open(v_member.organization_id, v_movement.movement_at);
    end if;
    v_paid := v_movement.status is not distinct from 'posted';

    v_day := (v_sale.sold_at at time zone v_member.time_zone)::date;
    insert into public.sale_installments (organization_id, sale_id, payment_method_id, installment_number,
                                          total_installments, amount, due_date, status, paid_at)
    select v_member.organization_id, v_sale.id, v_method.id, k, p_installments, v_amounts[k],
           (v_day + make_interval(months => k))::date,
           case when v_paid then 'paid' else 'pending' end,
           case when v_paid then v_movement.movement_at end
      from generate_series(1, p_installments) k
     order by k;
    update public.sales
       set installments_count = p_installments, interest_amount = v_interest, installment_total = v_financed
     where id = v_sale.id
    returning * into v_new;
    if v_movement.id is not null then
        update public.financial_movements set amount = v_financed where id = v_movement.id;
    end if;
    perform app_private.write_audit(v_member, 'sale_installments_create', 'sales', v_sale.id, null,
                                    jsonb_build_object('installments_count', v_sale.installments_count,
                                                       'interest_amount', v_sale.interest_amount,
                                                       'installment_total', v_sale.installment_total),
                                    jsonb_build_object('installments_count', v_new.installments_count,
                                                       'interest_amount', v_new.interest_amount,
                                                       'installment_total', v_new.installment_total,
                                                       'payment_method_id', v_method.id));
end
$$;

-- The goods go back to the layers they left, the money is reversed (or, still owed, cancelled)
-- and the installments cancelled, once: a second cancellation changes nothing. Refused when the
-- sale's posted money lies in a closed period.
create function public.cancel_sale(p_sale_id uuid, p_justification text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('cancel_sales');
    v_justification text := nullif(btrim(p_justification), '');
    v_old public.sales;
    v_new public.sales;
    v_movement public.financial_movements;
    v_line record;
    v_product_id uuid;
    v_product public.products;
begin
    if v_justification is null then
        raise exception 'ERR_JUSTIFICATION_REQUIRED';
    end if;
    perform app_private.lock_organization(v_member.organization_id, false);
    select s.* into v_old
      from public.sales s
     where s.id = p_sale_id and s.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    if v_old.status <> 'completed' then
        raise exception 'ERR_INVALID_STATUS';
    end if;
    -- Read before the product locks and locked after them, in the design's order: only a writer
    -- holding this sale's lock changes the movement, so what is read here stays true.
    select m.* into v_movement
      from public.financial_movements m
     where m.organization_id = v_member.organization_id and m.origin = 'sale' and m.reference_id = v_old.id
       and m.status in ('posted', 'pending');
    if found and v_movement.status = 'posted' then
        perform app_private.assert_period_open(v_member.organization_id, v_movement.movement_at);
    end if;

    for v_product_id in
        select distinct i.product_id from public.sale_items i
         where i.sale_id = v_old.id and i.product_id is not null
         order by i.product_id
    loop
        perform app_private.lock_product(v_member, v_product_id);
    end loop;
    for v_line in
        select i.product_id, i.quantity, m.id as movement_id, m.unit_cost, m.total_cost
          from public.sale_items i
          join public.stock_movements m on m.id = i.stock_movement_id
         where i.sale_id = v_old.id
         order by i.line_number
    loop
        select p.* into strict v_product from public.products p where p.id = v_line.product_id;
        perform app_private.return_stock(v_product.id, v_line.movement_id, v_line.quantity);
        insert into public.stock_movements (organization_id, product_id, type, origin, quantity, previous_stock,
                                            resulting_stock, unit_cost, total_cost, reference_id,
                                            reverses_movement_id, justification, created_by)
        values (v_member.organization_id, v_product.id, 'sale_reversal', 'sale', v_line.quantity,
                v_product.current_stock, v_product.current_stock + v_line.quantity, v_line.unit_cost,
                v_line.total_cost, v_old.id, v_line.movement_id, v_justification, v_member.profile_id);
        update public.stock_movements set reversed_at = now() where id = v_line.movement_id;
    end loop;

    if v_movement.id is not null then
        perform 1 from public.financial_movements m where m.id = v_movement.id for update;
        update public.financial_movements
           set status = case when status = 'pending' then 'canceled' else 'reversed' end, reversed_at = now()
         where id = v_movement.id;
    end if;
    perform 1
       from public.sale_installments n
      where n.sale_id = v_old.id
      order by n.installment_number
        for update;
    update public.sale_installments set status = 'canceled' where sale_id = v_old.id;
    update public.sales
       set status = 'canceled', cancel_justification = v_justification, canceled_at = now()
     where id = v_old.id
    returning * into v_new;
    perform app_private.write_audit(v_member, 'sale_cancel', 'sales', v_old.id, v_justification,
                                    to_jsonb(v_old), to_jsonb(v_new));
end
$$;

revoke execute on function public.create_sale(jsonb, uuid, text, text, numeric, text, uuid) from public, anon;
revoke execute on function public.create_sale_installments(uuid, uuid, integer, numeric) from public, anon;
revoke execute on function public.cancel_sale(uuid, text) from public, anon;

grant execute on function public.create_sale(jsonb, uuid, text, text, numeric, text, uuid) to authenticated;
grant execute on function public.create_sale_installments(uuid, uuid, integer, numeric) to authenticated;
grant execute on function public.cancel_sale(uuid, text) to authenticated;
