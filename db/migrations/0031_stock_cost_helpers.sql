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

revoke execute on function app_private.apply_stock_in(uuid, numeric, numeric, uuid, timestamptz)
    from public, anon;
