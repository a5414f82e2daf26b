-- Stock: goods received (entries), every other change of stock (movements), and the cost layers
-- that FIFO costing consumes. Entries and movements are history and are never deleted; the
-- layers are internal to the stock procedures.

create table public.stock_entries (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint stock_entries_organization_id_fkey references public.organizations (id)
        on delete cascade,
    product_id uuid not null constraint stock_entries_product_id_fkey references public.products (id),
    -- A deleted supplier leaves the entry with its name snapshot.
    supplier_id uuid
        constraint stock_entries_supplier_id_fkey references public.suppliers (id) on delete set null,
    supplier_name_snapshot text,
    quantity numeric(14, 3) not null constraint stock_entries_quantity_check check (quantity > 0),
    unit_cost numeric(14, 2) not null constraint stock_entries_unit_cost_check check (unit_cost >= 0),
    total_cost numeric(14, 2) not null,
    status text not null default 'active'
        constraint stock_entries_status_check check (status in ('active', 'canceled')),
    effective_at timestamptz not null default now(),
    notes text,
    justification text,
    create_payable boolean not null default false,
    canceled_at timestamptz,
    -- The only key to profiles, so the client's unhinted profiles (...) embed resolves.
    created_by uuid constraint stock_entries_created_by_fkey references public.profiles (id),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    constraint stock_entries_canceled_check check ((status = 'canceled') = (canceled_at is not null))
);

create index stock_entries_organization_id_effective_at_idx
    on public.stock_entries (organization_id, effective_at desc);
create index stock_entries_product_id_effective_at_idx on public.stock_entries (product_id, effective_at);
create index stock_entries_supplier_id_idx on public.stock_entries (supplier_id);
create index stock_entries_created_by_idx on public.stock_entries (created_by);

create trigger stock_entries_touch_updated_at
    before update on public.stock_entries
    for each row execute function app_private.touch_updated_at();

create table public.stock_movements (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint stock_movements_organization_id_fkey references public.organizations (id)
        on delete cascade,
    product_id uuid not null constraint stock_movements_product_id_fkey references public.products (id),
    type text not null constraint stock_movements_type_check check (
        type in ('exit', 'adjustment', 'sale', 'exit_reversal', 'adjustment_reversal', 'sale_reversal')),
    origin text not null default 'internal'
        constraint stock_movements_origin_check check (origin in ('internal', 'sale')),
    -- Positive quantity moved; for an adjustment the signed difference counted - previous.
    quantity numeric(14, 3) not null,
    previous_stock numeric(14, 3) not null,
    resulting_stock numeric(14, 3) not null,
    unit_cost numeric(14, 4),
    total_cost numeric(14, 2),
    -- A sector in use cannot be deleted (delete_sector says so first); deactivate it instead.
    withdrawal_sector_id uuid
        constraint stock_movements_withdrawal_sector_id_fkey references public.withdrawal_sectors (id),
    -- The sale of a sale movement. No key: the column is shared by kinds of documents.
    reference_id uuid,
    reverses_movement_id uuid
        constraint stock_movements_reverses_movement_id_fkey references public.stock_movements (id),
    reversed_at timestamptz,
    justification text,
    notes text,
    effective_at timestamptz not null default now(),
    created_by uuid constraint stock_movements_created_by_fkey references public.profiles (id),
    created_at timestamptz not null default now(),
    constraint stock_movements_exit_sector_check check (type <> 'exit' or withdrawal_sector_id is not null),
    constraint stock_movements_sale_origin_check check ((type in ('sale', 'sale_reversal')) = (origin = 'sale'))
);

-- A movement is reversed at most once, even by two requests at the same time.
create unique index stock_movements_reverses_movement_id_key on public.stock_movements (reverses_movement_id)
    where reverses_movement_id is not null;
create index stock_movements_organization_id_type_effective_at_idx
    on public.stock_movements (organization_id, type, effective_at desc);
create index stock_movements_organization_id_effective_at_idx
    on public.stock_movements (organization_id, effective_at desc);
create index stock_movements_product_id_effective_at_idx on public.stock_movements (product_id, effective_at);
create index stock_movements_reference_id_idx on public.stock_movements (reference_id);
create index stock_movements_withdrawal_sector_id_idx on public.stock_movements (withdrawal_sector_id);
create index stock_movements_created_by_idx on public.stock_movements (created_by);

-- What is left of each receipt at its cost; FIFO consumes the oldest first.
create table public.stock_cost_layers (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint stock_cost_layers_organization_id_fkey references public.organizations (id)
        on delete cascade,
    product_id uuid not null
        constraint stock_cost_layers_product_id_fkey references public.products (id) on delete cascade,
    -- Null for opening stock and for adjustment gains.
    stock_entry_id uuid
        constraint stock_cost_layers_stock_entry_id_fkey references public.stock_entries (id)
        on delete cascade,
    received_at timestamptz not null,
    quantity numeric(14, 3) not null constraint stock_cost_layers_quantity_check check (quantity > 0),
    remaining numeric(14, 3) not null
        constraint stock_cost_layers_remaining_check check (remaining between 0 and quantity),
    unit_cost numeric(14, 4) not null constraint stock_cost_layers_unit_cost_check check (unit_cost >= 0),
    created_at timestamptz not null default now()
);

create index stock_cost_layers_product_id_received_at_idx
    on public.stock_cost_layers (product_id, received_at, created_at) where remaining > 0;
create index stock_cost_layers_organization_id_idx on public.stock_cost_layers (organization_id);
create index stock_cost_layers_stock_entry_id_idx on public.stock_cost_layers (stock_entry_id);

-- Which layers a movement consumed, so a reversal gives each layer back what it lost.
create table public.stock_layer_consumptions (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint stock_layer_consumptions_organization_id_fkey references public.organizations (id)
        on delete cascade,
    layer_id uuid not null
        constraint stock_layer_consumptions_layer_id_fkey references public.stock_cost_layers (id)
        on delete cascade,
    stock_movement_id uuid not null
        constraint stock_layer_consumptions_stock_movement_id_fkey references public.stock_movements (id)
        on delete cascade,
    quantity numeric(14, 3) not null constraint stock_layer_consumptions_quantity_check check (quantity > 0),
    unit_cost numeric(14, 4),
    created_at timestamptz not null default now()
);

create index stock_layer_consumptions_stock_movement_id_idx
    on public.stock_layer_consumptions (stock_movement_id);
create index stock_layer_consumptions_layer_id_idx on public.stock_layer_consumptions (layer_id);
create index stock_layer_consumptions_organization_id_idx on public.stock_layer_consumptions (organization_id);

revoke all on public.stock_entries, public.stock_movements, public.stock_cost_layers,
    public.stock_layer_consumptions from anon, authenticated;
grant select on public.stock_entries, public.stock_movements to authenticated;
grant all on public.stock_entries, public.stock_movements, public.stock_cost_layers,
    public.stock_layer_consumptions to service_role;

alter table public.stock_entries enable row level security;
alter table public.stock_movements enable row level security;
-- Internal to the procedures: row-level security on and no policy, no grant to members.
alter table public.stock_cost_layers enable row level security;
alter table public.stock_layer_consumptions enable row level security;

create policy stock_entries_select on public.stock_entries
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
create policy stock_movements_select on public.stock_movements
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
