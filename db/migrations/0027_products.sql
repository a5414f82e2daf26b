-- Products and what hangs off them: pictures, the suppliers that sell them, and the history of
-- their sale price. Written only by the product procedures.

create table public.products (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint products_organization_id_fkey references public.organizations (id) on delete cascade,
    name text not null constraint products_name_check check (char_length(name) between 1 and 200),
    name_search text generated always as (app_private.search_text(name)) stored,
    description text,
    barcode text constraint products_barcode_check check (char_length(barcode) between 4 and 64),
    sector_id uuid
        constraint products_sector_id_fkey references public.product_sectors (id) on delete set null,
    -- No action, not restrict: deleting the organization deletes units and products together.
    unit_id uuid not null constraint products_unit_id_fkey references public.units (id),
    current_stock numeric(14, 3) not null default 0
        constraint products_current_stock_check check (current_stock >= 0),
    min_stock numeric(14, 3) not null default 0 constraint products_min_stock_check check (min_stock >= 0),
    sale_price numeric(14, 2) not null constraint products_sale_price_check check (sale_price >= 0),
    purchase_price numeric(14, 2) constraint products_purchase_price_check check (purchase_price >= 0),
    -- Four decimals: an average must not lose cents when multiplied back by a quantity.
    avg_cost numeric(14, 4) constraint products_avg_cost_check check (avg_cost >= 0),
    cost_method text not null default 'avg'
        constraint products_cost_method_check check (cost_method in ('avg', 'fifo')),
    status text not null default 'active'
        constraint products_status_check check (status in ('active', 'inactive')),
    show_in_catalog boolean not null default false,
    create_payable boolean not null default false,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

-- A barcode identifies one product of an organization; other organizations may reuse it.
create unique index products_organization_id_barcode_key on public.products (organization_id, barcode)
    where barcode is not null;
create index products_organization_id_status_name_idx on public.products (organization_id, status, name);
create index products_organization_id_sector_id_idx on public.products (organization_id, sector_id);
create index products_unit_id_idx on public.products (unit_id);
create index products_name_search_idx on public.products using gin (name_search extensions.gin_trgm_ops);
create index products_organization_id_created_at_idx on public.products (organization_id, created_at);

create trigger products_touch_updated_at
    before update on public.products
    for each row execute function app_private.touch_updated_at();

create table public.product_images (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint product_images_organization_id_fkey references public.organizations (id)
        on delete cascade,
    product_id uuid not null
        constraint product_images_product_id_fkey references public.products (id) on delete cascade,
    image_path text not null,
    -- 0 is the cover.
    sort_order integer not null constraint product_images_sort_order_check check (sort_order >= 0),
    created_at timestamptz not null default now(),
    constraint product_images_product_id_sort_order_key unique (product_id, sort_order)
);

create index product_images_organization_id_idx on public.product_images (organization_id);

create table public.product_suppliers (
    product_id uuid not null
        constraint product_suppliers_product_id_fkey references public.products (id) on delete cascade,
    supplier_id uuid not null
        constraint product_suppliers_supplier_id_fkey references public.suppliers (id) on delete cascade,
    organization_id uuid not null
        constraint product_suppliers_organization_id_fkey references public.organizations (id)
        on delete cascade,
    created_at timestamptz not null default now(),
    constraint product_suppliers_pkey primary key (product_id, supplier_id)
);

create index product_suppliers_supplier_id_idx on public.product_suppliers (supplier_id);
create index product_suppliers_organization_id_idx on public.product_suppliers (organization_id);

create table public.product_price_history (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint product_price_history_organization_id_fkey references public.organizations (id)
        on delete cascade,
    -- History blocks the deletion of its product (delete_product says so first).
    product_id uuid not null
        constraint product_price_history_product_id_fkey references public.products (id),
    old_price numeric(14, 2) not null,
    new_price numeric(14, 2) not null,
    reason text,
    -- The only key to profiles, so the client's unhinted profiles (...) embed resolves.
    created_by uuid constraint product_price_history_created_by_fkey references public.profiles (id),
    created_at timestamptz not null default now()
);

create index product_price_history_product_id_created_at_idx
    on public.product_price_history (product_id, created_at desc);
create index product_price_history_organization_id_created_at_idx
    on public.product_price_history (organization_id, created_at desc);
create index product_price_history_created_by_idx on public.product_price_history (created_by);

revoke all on public.products, public.product_images, public.product_suppliers,
    public.product_price_history from anon, authenticated;
grant select on public.products, public.product_images, public.product_suppliers,
    public.product_price_history to authenticated;
grant all on public.products, public.product_images, public.product_suppliers,
    public.product_price_history to service_role;

alter table public.products enable row level security;
alter table public.product_images enable row level security;
alter table public.product_suppliers enable row level security;
alter table public.product_price_history enable row level security;

-- Every member reads the whole catalog: other pages look products up.
create policy products_select on public.products
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
create policy product_images_select on public.product_images
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
create policy product_suppliers_select on public.product_suppliers
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
create policy product_price_history_select on public.product_price_history
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
