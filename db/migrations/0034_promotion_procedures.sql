-- Promotions: the list the page shows, their writes, and the price a promotion gives a product
-- (the sale procedures call promotion_price, so badges, catalog and sales agree on the winner).

-- Every promotion of the organization, whatever its status or period, newest first. The term is
-- matched without accents and literally: its `\`, `%` and `_` are escaped before the ilike.
create function public.list_promotions_v2(p_search text default null)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_member();
    v_term text := nullif(btrim(p_search), '');
    v_pattern text;
begin
    if v_term is not null then
        v_pattern := '%' || replace(replace(replace(app_private.search_text(v_term), '\', '\\'),
                                            '%', '\%'), '_', '\_') || '%';
    end if;
    return (
        select coalesce(jsonb_agg(jsonb_build_object(
                   'id', p.id,
                   'product_id', p.product_id,
                   'name', p.name,
                   'promo_price', p.promo_price,
                   'starts_at', p.starts_at,
                   'ends_at', p.ends_at,
                   'is_active', p.is_active,
                   'created_at', p.created_at,
                   'discount_type', p.discount_type,
                   'discount_value', p.discount_value,
                   'is_unlimited', p.is_unlimited,
                   'applies_to_all_products', p.applies_to_all_products,
                   -- The older shape names its one product through product_id.
                   'product_names', (
                       select coalesce(jsonb_agg(pr.name order by pr.name, pr.id), '[]')
                       from public.products pr
                       where pr.organization_id = v_member.organization_id
                         and (pr.id = p.product_id
                              or pr.id in (select pp.product_id
                                           from public.promotion_products pp
                                           where pp.promotion_id = p.id))),
                   'promotion_products', (
                       select coalesce(jsonb_agg(jsonb_build_object('product_id', pp.product_id)
                                                 order by pp.created_at, pp.id), '[]')
                       from public.promotion_products pp
                       where pp.promotion_id = p.id))
                   order by p.created_at desc, p.id desc), '[]')
        from public.promotions p
        where p.organization_id = v_member.organization_id
          and (v_pattern is null or p.name_search ilike v_pattern)
    );
end
$$;

-- The rules create_promotion_v2 and update_promotion_v2 share. Returns the trimmed name and the
-- product ids without repetitions, in the order given.
create function app_private.check_promotion(
    p_member app_private.member,
    p_name text,
    p_discount_type text,
    p_discount_value numeric,
    p_is_unlimited boolean,
    p_starts_at timestamptz,
    p_ends_at timestamptz,
    p_applies_to_all boolean,
    p_product_ids uuid[],
    out o_name text,
    out o_product_ids uuid[]
)
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    o_name := btrim(p_name);
    if coalesce(o_name, '') = '' then
        raise exception 'ERR_NAME_REQUIRED';
    end if;
    select coalesce(array_agg(i.id order by i.position), '{}')
      into o_product_ids
      from (select u.id, min(u.position) as position
            from unnest(p_product_ids) with ordinality as u (id, position)
            group by u.id) i;
    if char_length(o_name) > 120
        or p_discount_type is null or p_discount_type not in ('value', 'percent')
        or p_discount_value is null or p_discount_value <= 0
        or (p_discount_type = 'percent' and p_discount_value > 100)
        or p_is_unlimited is null or p_applies_to_all is null
        or (not p_is_unlimited and p_starts_at is null)
        or p_ends_at < p_starts_at
        or (p_is_unlimited and p_ends_at is not null)
        or (p_applies_to_all and cardinality(o_product_ids) > 0)
        or (not p_applies_to_all and cardinality(o_product_ids) = 0) then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    if exists (select 1 from unnest(o_product_ids) as i (id)
               where not exists (select 1
                                 from public.products pr
                                 where pr.id = i.id
                                   and pr.organization_id = p_member.organization_id)) then
        raise exception 'ERR_NOT_FOUND';
    end if;
end
$$;

revoke execute on function app_private.check_promotion(app_private.member, text, text, numeric, boolean,
    timestamptz, timestamptz, boolean, uuid[]) from public, anon;

create function public.create_promotion_v2(
    p_name text,
    p_discount_type text,
    p_discount_value numeric,
    p_is_unlimited boolean,
    p_starts_at timestamptz,
    p_ends_at timestamptz,
    p_applies_to_all boolean,
    p_product_ids uuid[]
)
returns uuid
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('change_sale_price');
    v_checked record;
    v_row public.promotions;
begin
    select c.* into v_checked
      from app_private.check_promotion(v_member, p_name, p_discount_type, p_discount_value,
                                       p_is_unlimited, p_starts_at, p_ends_at, p_applies_to_all,
                                       p_product_ids) c;
    insert into public.promotions (organization_id, name, discount_type, discount_value, is_unlimited,
                                   applies_to_all_products, starts_at, ends_at)
    values (v_member.organization_id, v_checked.o_name, p_discount_type, p_discount_value,
            p_is_unlimited, p_applies_to_all, p_starts_at, p_ends_at)
    returning * into v_row;
    insert into public.promotion_products (organization_id, promotion_id, product_id)
    select v_member.organization_id, v_row.id, i.id
      from unnest(v_checked.o_product_ids) with ordinality as i (id, position)
     order by i.position;
    perform app_private.write_audit(v_member, 'promotion_create', 'promotions', v_row.id, null, null,
                                    to_jsonb(v_row) || jsonb_build_object('product_ids',
                                                                          to_jsonb(v_checked.o_product_ids)));
    return v_row.id;
end
$$;

-- Editing a row of the older shape turns it into the newer one: its single product and fixed
-- price are cleared and the product set replaces them.
create function public.update_promotion_v2(
    p_promotion_id uuid,
    p_name text,
    p_discount_type text,
    p_discount_value numeric,
    p_is_unlimited boolean,
    p_starts_at timestamptz,
    p_ends_at timestamptz,
    p_applies_to_all boolean,
    p_product_ids uuid[]
)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('change_sale_price');
    v_old public.promotions;
    v_checked record;
    v_row public.promotions;
begin
    select p.* into v_old
      from public.promotions p
     where p.id = p_promotion_id and p.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    select c.* into v_checked
      from app_private.check_promotion(v_member, p_name, p_discount_type, p_discount_value,
                                       p_is_unlimited, p_starts_at, p_ends_at, p_applies_to_all,
                                       p_product_ids) c;
    update public.promotions
       set name = v_checked.o_name, discount_type = p_discount_type, discount_value = p_discount_value,
           is_unlimited = p_is_unlimited, applies_to_all_products = p_applies_to_all,
           starts_at = p_starts_at, ends_at = p_ends_at, product_id = null, promo_price = null
     where id = p_promotion_id
    returning * into v_row;
    delete from public.promotion_products where promotion_id = p_promotion_id;
    insert into public.promotion_products (organization_id, promotion_id, product_id)
    select v_member.organization_id, p_promotion_id, i.id
      from unnest(v_checked.o_product_ids) with ordinality as i (id, position)
     order by i.position;
    perform app_private.write_audit(v_member, 'promotion_update', 'promotions', p_promotion_id, null,
                                    to_jsonb(v_old),
                                    to_jsonb(v_row) || jsonb_build_object('product_ids',
                                                                          to_jsonb(v_checked.o_product_ids)));
end
$$;

create function public.set_promotion_status(p_promotion_id uuid, p_is_active boolean)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('change_sale_price');
    v_old public.promotions;
begin
    select p.* into v_old
      from public.promotions p
     where p.id = p_promotion_id and p.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    if p_is_active is null then
        raise exception 'ERR_INVALID_VALUES';
    end if;
    update public.promotions set is_active = p_is_active where id = p_promotion_id;
    perform app_private.write_audit(v_member, 'promotion_status', 'promotions', p_promotion_id, null,
                                    jsonb_build_object('is_active', v_old.is_active),
                                    jsonb_build_object('is_active', p_is_active));
end
$$;

create function public.delete_promotion(p_promotion_id uuid)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('change_sale_price');
    v_old public.promotions;
begin
    select p.* into v_old
      from public.promotions p
     where p.id = p_promotion_id and p.organization_id = v_member.organization_id
       for update;
    if not found then
        raise exception 'ERR_NOT_FOUND';
    end if;
    delete from public.promotions where id = p_promotion_id;
    perform app_private.write_audit(v_member, 'promotion_delete', 'promotions', p_promotion_id, null,
                                    to_jsonb(v_old), null);
end
$$;

-- The price of a product at an instant after the promotion that wins there. Valid promotions are
-- active with the instant inside [starts_at, ends_at) (an open side is unbounded) and apply to
-- the product by name, by link or to all products. A promotion naming the product beats one for
-- all products whatever their dates; then the newest wins, and on equal creation instants the
-- greater id, the one list_promotions_v2 shows first. Money is rounded half away from zero and
-- never goes below zero. Without a winner the base price stands.
create function app_private.promotion_price(p_org uuid, p_product_id uuid, p_base numeric, p_at timestamptz)
returns numeric
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_promotion public.promotions;
    v_price numeric;
begin
    select p.* into v_promotion
      from public.promotions p
     where p.organization_id = p_org
       and p.is_active
       and (p.starts_at is null or p.starts_at <= p_at)
       and (p.ends_at is null or p_at < p.ends_at)
       and (p.applies_to_all_products
            or p.product_id = p_product_id
            or exists (select 1
                       from public.promotion_products pp
                       where pp.promotion_id = p.id and pp.product_id = p_product_id))
     order by p.applies_to_all_products, p.created_at desc, p.id desc
     limit 1;
    if not found then
        return p_base;
    end if;
    if v_promotion.product_id is not null then
        v_price := coalesce(v_promotion.promo_price, p_base);
    elsif v_promotion.discount_value is null then
        v_price := p_base;
    elsif v_promotion.discount_type = 'percent' then
        v_price := p_base * (1 - v_promotion.discount_value / 100);
    else
        v_price := p_base - v_promotion.discount_value;
    end if;
    return greatest(round(v_price, 2), 0);
end
$$;

revoke execute on function public.list_promotions_v2(text) from public, anon;
revoke execute on function public.create_promotion_v2(text, text, numeric, boolean, timestamptz, timestamptz,
    boolean, uuid[]) from public, anon;
revoke execute on function public.update_promotion_v2(uuid, text, text, numeric, boolean, timestamptz,
    timestamptz, boolean, uuid[]) from public, anon;
revoke execute on function public.set_promotion_status(uuid, boolean) from public, anon;
revoke execute on function public.delete_promotion(uuid) from public, anon;
revoke execute on function app_private.promotion_price(uuid, uuid, numeric, timestamptz) from public, anon;

grant execute on function public.list_promotions_v2(text) to authenticated;
grant execute on function public.create_promotion_v2(text, text, numeric, boolean, timestamptz, timestamptz,
    boolean, uuid[]) to authenticated;
grant execute on function public.update_promotion_v2(uuid, text, text, numeric, boolean, timestamptz,
    timestamptz, boolean, uuid[]) to authenticated;
grant execute on function public.set_promotion_status(uuid, boolean) to authenticated;
grant execute on function public.delete_promotion(uuid) to authenticated;
