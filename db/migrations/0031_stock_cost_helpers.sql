-- Cost bookkeeping shared by every writer of stock. The caller has locked the product row: stock
-- and average cost change only under that lock.

-- Goods come in: a new cost layer holding all of them, and the moving average over what was in
-- stock. With no usable average (none yet, or nothing in stock) the average restarts at the cost
-- of these goods. Opening stock, receipts and adjustment gains all come in through here.
create function app_private.apply_stock_in(
    p_product_id uuid,
    p_quantity numeric,
    p_unit_cost numeric,
    p_entry_id uuid,
    p_at timestamptz
)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_product public.products;
begin
    select p.* into strict v_product from public.products p where p.id = p_product_id;
    insert into public.stock_cost_layers (organization_id, product_id, stock_entry_id, received_at,
                                          quantity, remaining, unit_cost)
    values (v_product.organization_id, p_product_id, p_entry_id, coalesce(p_at, now()),
            p_quantity, p_quantity, p_unit_cost);
    update public.products
       set avg_cost = case
               when v_product.avg_cost is null or v_product.current_stock <= 0 then p_unit_cost
               else round((v_product.current_stock * v_product.avg_cost + p_quantity * p_unit_cost)
                          / (v_product.current_stock + p_quantity), 4)
               end,
           current_stock = v_product.current_stock + p_quantity
     where id = p_product_id;
end
$$;

-- Goods go out (an exit, a sale line, an adjustment loss): the oldest layers are consumed first
-- under both methods, each consumption recorded against the movement so a reversal can give it
-- back; switching methods therefore changes only the cost of later exits. The movement row must
-- already exist (its consumptions reference it); the caller writes the returned unit cost on it.
-- A part no layer covers is costed at the average, else 0. The cost is the layered one under
-- FIFO and the average (else the layered one) under the average method. The average itself is
-- unchanged by an exit.
create function app_private.apply_stock_out(p_product_id uuid, p_quantity numeric, p_movement_id uuid)
returns numeric
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_product public.products;
    v_layer record;
    v_left numeric := p_quantity;
    v_take numeric;
    v_layered numeric := 0;
begin
    if p_quantity is null or p_quantity <= 0 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    select p.* into strict v_product from public.products p where p.id = p_product_id;
    if p_quantity > v_product.current_stock then
        raise exception 'ERR_INSUFFICIENT_STOCK';
    end if;
    for v_layer in
        select l.id, l.remaining, l.unit_cost
          from public.stock_cost_layers l
         where l.product_id = p_product_id and l.remaining > 0
         order by l.received_at, l.created_at, l.id
           for update
    loop
        exit when v_left <= 0;
        v_take := least(v_layer.remaining, v_left);
        update public.stock_cost_layers set remaining = remaining - v_take where id = v_layer.id;
        insert into public.stock_layer_consumptions (organization_id, layer_id, stock_movement_id, quantity,
                                                     unit_cost)
        values (v_product.organization_id, v_layer.id, p_movement_id, v_take, v_layer.unit_cost);
        v_layered := v_layered + v_take * v_layer.unit_cost;
        v_left := v_left - v_take;
    end loop;
    v_layered := round((v_layered + v_left * coalesce(v_product.avg_cost, 0)) / p_quantity, 4);
    update public.products set current_stock = current_stock - p_quantity where id = p_product_id;
    if v_product.cost_method = 'fifo' then
        return v_layered;
    end if;
    return coalesce(v_product.avg_cost, v_layered, 0);
end
$$;

-- Goods that went out come back (a reversal): each layer the original movement consumed gets its
-- quantity back, the part it consumed last first; a part that no layer covered becomes a new
-- layer at the original cost, so the layers always hold what is in stock. The average takes the
-- goods back at the cost they left with.
create function app_private.return_stock(p_product_id uuid, p_original_movement_id uuid, p_quantity numeric)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_product public.products;
    v_cost numeric;
    v_consumed record;
    v_left numeric := p_quantity;
    v_give numeric;
begin
    if p_quantity is null or p_quantity <= 0 then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    select p.* into strict v_product from public.products p where p.id = p_product_id;
    select coalesce(m.unit_cost, 0) into strict v_cost
      from public.stock_movements m
     where m.id = p_original_movement_id;
    for v_consumed in
        select c.layer_id, c.quantity
          from public.stock_layer_consumptions c
          join public.stock_cost_layers l on l.id = c.layer_id
         where c.stock_movement_id = p_original_movement_id
         order by l.received_at desc, l.created_at desc, l.id desc
           for update of l
    loop
        exit when v_left <= 0;
        v_give := least(v_consumed.quantity, v_left);
        update public.stock_cost_layers set remaining = remaining + v_give where id = v_consumed.layer_id;
        v_left := v_left - v_give;
    end loop;
    if v_left > 0 then
        insert into public.stock_cost_layers (organization_id, product_id, received_at, quantity, remaining,
                                              unit_cost)
        values (v_product.organization_id, p_product_id, now(), v_left, v_left, v_cost);
    end if;
    update public.products
       set avg_cost = case
               when v_product.avg_cost is null or v_product.current_stock <= 0 then v_cost
               else round((v_product.current_stock * v_product.avg_cost + p_quantity * v_cost)
                          / (v_product.current_stock + p_quantity), 4)
               end,
           current_stock = v_product.current_stock + p_quantity
     where id = p_product_id;
end
$$;

revoke execute on function app_private.apply_stock_in(uuid, numeric, numeric, uuid, timestamptz)
    from public, anon;
revoke execute on function app_private.apply_stock_out(uuid, numeric, uuid) from public, anon;
revoke execute on function app_private.return_stock(uuid, uuid, numeric) from public, anon;
