-- Promotions and the products they apply to. Older rows name one product with a fixed price
-- (product_id, promo_price); the procedures write only the newer shape: a discount over a set of
-- products, or over all of them.

create table public.promotions (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint promotions_organization_id_fkey references public.organizations (id) on delete cascade,
    name text not null constraint promotions_name_check check (char_length(name) between 1 and 120),
    name_search text generated always as (app_private.search_text(name)) stored,
    product_id uuid constraint promotions_product_id_fkey references public.products (id) on delete cascade,
    promo_price numeric(14, 2),
    discount_type text not null default 'value'
        constraint promotions_discount_type_check check (discount_type in ('value', 'percent')),
    -- No scale: a discount of 0.001 % is valid. Null only on rows of the older shape.
    discount_value numeric,
    is_unlimited boolean not null default false,
    applies_to_all_products boolean not null default false,
    starts_at timestamptz,
    ends_at timestamptz,
    is_active boolean not null default true,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    constraint promotions_discount_check check (
        discount_value is null
        or (discount_type = 'percent' and discount_value > 0 and discount_value <= 100)
        or (discount_type = 'value' and discount_value > 0)),
    constraint promotions_period_check check (ends_at is null or starts_at is null or ends_at >= starts_at),
    constraint promotions_unlimited_check check (not is_unlimited or ends_at is null)
);

create index promotions_organization_id_is_active_idx on public.promotions (organization_id, is_active);
create index promotions_product_id_idx on public.promotions (product_id);

create trigger promotions_touch_updated_at
    before update on public.promotions
    for each row execute function app_private.touch_updated_at();

-- The primary key is a surrogate on purpose: with a key made of both foreign keys the REST layer
-- would see a many-to-many path promotions -> products through this table, and the client's
-- product:products(name) embed would have two candidates and fail as ambiguous.
create table public.promotion_products (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint promotion_products_organization_id_fkey references public.organizations (id)
        on delete cascade,
    promotion_id uuid not null
        constraint promotion_products_promotion_id_fkey references public.promotions (id) on delete cascade,
    product_id uuid not null
        constraint promotion_products_product_id_fkey references public.products (id) on delete cascade,
    created_at timestamptz not null default now(),
    constraint promotion_products_promotion_id_product_id_key unique (promotion_id, product_id)
);

create index promotion_products_product_id_idx on public.promotion_products (product_id);
create index promotion_products_organization_id_idx on public.promotion_products (organization_id);

revoke all on public.promotions, public.promotion_products from anon, authenticated;
grant select on public.promotions, public.promotion_products to authenticated;
grant all on public.promotions, public.promotion_products to service_role;

alter table public.promotions enable row level security;
alter table public.promotion_products enable row level security;

create policy promotions_select on public.promotions
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
create policy promotion_products_select on public.promotion_products
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
