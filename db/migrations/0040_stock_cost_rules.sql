-- Cost layers keep their order and cancelled purchases give their value back.
--
-- Layers received at the same instant (several in one transaction share now()) were ordered by
-- their random ids after that; a counter now keeps the order in which they were written.
-- Cancelling an entry takes its units out of the layers and records what it had to draw from
-- other layers (the entry's own layer no longer held all its units), so that goods coming back
-- later go to those layers and never into the layer of a cancelled purchase.

alter table public.stock_cost_layers add column seq bigint generated always as identity;

drop index public.stock_cost_layers_product_id_received_at_idx;
create index stock_cost_layers_product_id_received_at_seq_idx
    on public.stock_cost_layers (product_id, received_at, seq) where remaining > 0;

-- A consumption belongs to the movement that took the units, or to the cancelled entry that drew
-- them from other layers; returned counts what the draw has given back since.
alter table public.stock_layer_consumptions
    alter column stock_movement_id drop not null,
    add column stock_entry_id uuid
        constraint stock_layer_consumptions_stock_entry_id_fkey references public.stock_entries (id)
        on delete cascade,
    add column returned numeric(14, 3) not null default 0,
    add constraint stock_layer_consumptions_owner_check check (num_nonnulls(stock_movement_id, stock_entry_id) = 1),
    add constraint stock_layer_consumptions_returned_check check (returned between 0 and quantity);

create index stock_layer_consumptions_stock_entry_id_idx on public.stock_layer_consumptions (stock_entry_id);

-- As before, with layers taken in the order they were written.
create or replace function app_private.apply_stock_out(p_product_id uuid, p_quantity numeric, p_movement_id uuid)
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
         order by l.received_at, l.seq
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

-- Units given back to a layer. A layer of a cancelled entry takes none: its units go to the
-- layers that the cancellation drew from, latest first, each up to what it still owes (a layer
-- drawn from may itself belong to an entry cancelled since, and passes them on the same way).
-- Returns the part that found no layer.
create function app_private.refill_layer(p_layer_id uuid, p_quantity numeric)
returns numeric
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_entry_id uuid;
    v_entry_status text;
    v_draw record;
    v_left numeric := p_quantity;
    v_give numeric;
begin
    select l.stock_entry_id, e.status into v_entry_id, v_entry_status
      from public.stock_cost_layers l
      left join public.stock_entries e on e.id = l.stock_entry_id
     where l.id = p_layer_id;
    if v_entry_status is distinct from 'canceled' then
        update public.stock_cost_layers set remaining = remaining + p_quantity where id = p_layer_id;
        return 0;
    end if;
    for v_draw in
        select c.id, c.layer_id, c.quantity - c.returned as owed
          from public.stock_layer_consumptions c
          join public.stock_cost_layers l on l.id = c.layer_id
         where c.stock_entry_id = v_entry_id and c.returned < c.quantity
         order by l.received_at desc, l.seq desc
           for update of c
    loop
        exit when v_left <= 0;
        v_give := least(v_draw.owed, v_left);
        update public.stock_layer_consumptions set returned = returned + v_give where id = v_draw.id;
        v_left := v_left - v_give + app_private.refill_layer(v_draw.layer_id, v_give);
    end loop;
    return v_left;
end
$$;

-- As before, with each layer refilled through refill_layer; what finds no layer becomes a new
-- layer at the cost the goods left with.
create or replace function app_private.return_stock(p_product_id uuid, p_original_movement_id uuid,
                                                    p_quantity numeric)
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
    v_unplaced numeric := 0;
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
         order by l.received_at desc, l.seq desc
           for update of l
    loop
        exit when v_left <= 0;
        v_give := least(v_consumed.quantity, v_left);
        v_unplaced := v_unplaced + app_private.refill_layer(v_consumed.layer_id, v_give);
        v_left := v_left - v_give;
    end loop;
    v_unplaced := v_unplaced + v_left;
    if v_unplaced > 0 then
        insert into public.stock_cost_layers (organization_id, product_id, received_at, quantity, remaining,
                                              unit_cost)
        values (v_product.organization_id, p_product_id, now(), v_unplaced, v_unplaced, v_cost);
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

-- A cancelled entry's units leave stock: its own layer is emptied, and what that layer no longer
-- holds (later exits took it) is drawn from the oldest other layers, each draw recorded against
-- the entry. The average is then what the remaining layers are worth per unit: subtracting the
-- entry's cost from a moving average can leave the goods still on hand costed at 0 or less. With
-- no layer left the average stays. The caller has locked the product and checked the stock.
create function app_private.withdraw_entry_stock(p_product_id uuid, p_entry_id uuid)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_entry public.stock_entries;
    v_layer record;
    v_left numeric;
    v_take numeric;
    v_worth numeric;
    v_units numeric;
begin
    select e.* into strict v_entry from public.stock_entries e where e.id = p_entry_id;
    v_left := v_entry.quantity;
    perform 1
       from public.stock_cost_layers l
      where l.product_id = p_product_id and (l.remaining > 0 or l.stock_entry_id = p_entry_id)
      order by l.received_at, l.seq
        for update;
    for v_layer in
        select l.id, l.remaining, l.unit_cost, l.stock_entry_id is not distinct from p_entry_id as own
          from public.stock_cost_layers l
         where l.product_id = p_product_id and l.remaining > 0
         order by l.stock_entry_id is distinct from p_entry_id, l.received_at, l.seq
    loop
        exit when v_left <= 0;
        v_take := least(v_layer.remaining, v_left);
        update public.stock_cost_layers set remaining = remaining - v_take where id = v_layer.id;
        if not v_layer.own then
            insert into public.stock_layer_consumptions (organization_id, layer_id, stock_entry_id, quantity,
                                                         unit_cost)
            values (v_entry.organization_id, v_layer.id, p_entry_id, v_take, v_layer.unit_cost);
        end if;
        v_left := v_left - v_take;
    end loop;
    select sum(l.remaining * l.unit_cost), sum(l.remaining) into v_worth, v_units
      from public.stock_cost_layers l
     where l.product_id = p_product_id and l.remaining > 0;
    update public.products
       set current_stock = current_stock - v_entry.quantity,
           avg_cost = case when v_units > 0 then round(v_worth / v_units, 4) else avg_cost end
     where id = p_product_id;
end
$$;

revoke execute on function app_private.refill_layer(uuid, numeric) from public, anon;
revoke execute on function app_private.withdraw_entry_stock(uuid, uuid) from public, anon;
