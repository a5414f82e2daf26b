-- The financial book: money in and out, accounts payable and receivable, and closed periods.
-- Written only by procedures. Reversals and cancellations are status changes; nothing is deleted.
-- Reads need view_financial (movements also view_history, whose tab lists them): the book is not
-- a lookup that other pages need.

create table public.financial_movements (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint financial_movements_organization_id_fkey references public.organizations (id)
        on delete cascade,
    movement_type text not null
        constraint financial_movements_movement_type_check check (movement_type in ('in', 'out')),
    category_id uuid
        constraint financial_movements_category_id_fkey references public.financial_categories (id),
    supplier_id uuid
        constraint financial_movements_supplier_id_fkey references public.suppliers (id) on delete set null,
    supplier_name_snapshot text,
    customer_id uuid
        constraint financial_movements_customer_id_fkey references public.customers (id) on delete set null,
    customer_name_snapshot text,
    amount numeric(14, 2) not null constraint financial_movements_amount_check check (amount > 0),
    description text not null
        constraint financial_movements_description_check check (char_length(description) between 1 and 200),
    origin text not null default 'manual'
        constraint financial_movements_origin_check check (origin in (
            'manual', 'stock_entry', 'sale', 'reversal', 'correction', 'payable_payment', 'receivable_payment')),
    -- The sale, stock entry or account the movement came from. No key: the kinds differ.
    reference_id uuid,
    status text not null default 'posted'
        constraint financial_movements_status_check check (status in ('posted', 'pending', 'reversed', 'canceled')),
    notes text,
    movement_at timestamptz not null default now(),
    due_date date,
    -- A payment method's code: codes never change and a used method cannot be deleted.
    payment_method text,
    paid_at timestamptz,
    reversed_at timestamptz,
    -- The only key to profiles, so the client's unhinted profiles (...) embed resolves.
    created_by uuid constraint financial_movements_created_by_fkey references public.profiles (id),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    constraint financial_movements_pending_check check (status <> 'pending' or due_date is not null)
);

create index financial_movements_organization_id_movement_at_idx
    on public.financial_movements (organization_id, movement_at desc);
create index financial_movements_organization_id_status_movement_at_idx
    on public.financial_movements (organization_id, status, movement_at desc);
create index financial_movements_organization_id_movement_type_movement_at_idx
    on public.financial_movements (organization_id, movement_type, movement_at desc);
create index financial_movements_organization_id_category_id_idx
    on public.financial_movements (organization_id, category_id);
create index financial_movements_organization_id_origin_reference_id_idx
    on public.financial_movements (organization_id, origin, reference_id);
create index financial_movements_supplier_id_idx on public.financial_movements (supplier_id);
create index financial_movements_customer_id_idx on public.financial_movements (customer_id);
create index financial_movements_created_by_idx on public.financial_movements (created_by);

create trigger financial_movements_touch_updated_at
    before update on public.financial_movements
    for each row execute function app_private.touch_updated_at();

-- Salary payables add their employee, configuration and month with the employees migration.
create table public.accounts_payable (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint accounts_payable_organization_id_fkey references public.organizations (id)
        on delete cascade,
    supplier_id uuid
        constraint accounts_payable_supplier_id_fkey references public.suppliers (id) on delete set null,
    supplier_name_snapshot text,
    category_id uuid constraint accounts_payable_category_id_fkey references public.financial_categories (id),
    -- Every payable of a purchase, appended installments included, so cancelling the entry finds
    -- all of them.
    stock_entry_id uuid constraint accounts_payable_stock_entry_id_fkey references public.stock_entries (id),
    description text not null
        constraint accounts_payable_description_check check (char_length(description) between 1 and 200),
    amount numeric(14, 2) not null constraint accounts_payable_amount_check check (amount > 0),
    due_date date,
    status text not null default 'pending'
        constraint accounts_payable_status_check check (status in ('pending', 'paid', 'canceled')),
    notes text,
    -- Shared by the installments of one series; null for a single payable.
    reference_id uuid,
    series_index smallint,
    paid_at timestamptz,
    payment_movement_id uuid
        constraint accounts_payable_payment_movement_id_fkey references public.financial_movements (id),
    canceled_at timestamptz,
    created_by uuid constraint accounts_payable_created_by_fkey references public.profiles (id),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    constraint accounts_payable_paid_check check ((status = 'paid') = (paid_at is not null)),
    constraint accounts_payable_series_check check ((reference_id is null) = (series_index is null))
);

create unique index accounts_payable_reference_id_series_index_key
    on public.accounts_payable (reference_id, series_index) where reference_id is not null;
create index accounts_payable_organization_id_due_date_idx on public.accounts_payable (organization_id, due_date);
create index accounts_payable_organization_id_status_due_date_idx
    on public.accounts_payable (organization_id, status, due_date);
create index accounts_payable_organization_id_category_id_idx
    on public.accounts_payable (organization_id, category_id);
create index accounts_payable_organization_id_reference_id_idx
    on public.accounts_payable (organization_id, reference_id);
create index accounts_payable_stock_entry_id_idx on public.accounts_payable (stock_entry_id);
create index accounts_payable_supplier_id_idx on public.accounts_payable (supplier_id);
create index accounts_payable_payment_movement_id_idx on public.accounts_payable (payment_movement_id);
create index accounts_payable_created_by_idx on public.accounts_payable (created_by);

create trigger accounts_payable_touch_updated_at
    before update on public.accounts_payable
    for each row execute function app_private.touch_updated_at();

create table public.accounts_receivable (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint accounts_receivable_organization_id_fkey references public.organizations (id)
        on delete cascade,
    customer_id uuid
        constraint accounts_receivable_customer_id_fkey references public.customers (id) on delete set null,
    customer_name_snapshot text,
    category_id uuid
        constraint accounts_receivable_category_id_fkey references public.financial_categories (id),
    description text not null
        constraint accounts_receivable_description_check check (char_length(description) between 1 and 200),
    amount numeric(14, 2) not null constraint accounts_receivable_amount_check check (amount > 0),
    due_date date,
    status text not null default 'pending'
        constraint accounts_receivable_status_check check (status in ('pending', 'received', 'canceled')),
    notes text,
    received_at timestamptz,
    payment_movement_id uuid
        constraint accounts_receivable_payment_movement_id_fkey references public.financial_movements (id),
    canceled_at timestamptz,
    created_by uuid constraint accounts_receivable_created_by_fkey references public.profiles (id),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    constraint accounts_receivable_received_check check ((status = 'received') = (received_at is not null))
);

create index accounts_receivable_organization_id_due_date_idx
    on public.accounts_receivable (organization_id, due_date);
create index accounts_receivable_organization_id_status_due_date_idx
    on public.accounts_receivable (organization_id, status, due_date);
create index accounts_receivable_organization_id_category_id_idx
    on public.accounts_receivable (organization_id, category_id);
create index accounts_receivable_customer_id_idx on public.accounts_receivable (customer_id);
create index accounts_receivable_payment_movement_id_idx on public.accounts_receivable (payment_movement_id);
create index accounts_receivable_created_by_idx on public.accounts_receivable (created_by);

create trigger accounts_receivable_touch_updated_at
    before update on public.accounts_receivable
    for each row execute function app_private.touch_updated_at();

-- Two closed periods never overlap: the closing procedure checks that under the organization's
-- exclusive lock.
create table public.financial_closings (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint financial_closings_organization_id_fkey references public.organizations (id)
        on delete cascade,
    period_start timestamptz not null,
    period_end timestamptz not null,
    total_in numeric(14, 2) not null,
    total_out numeric(14, 2) not null,
    balance numeric(14, 2) not null,
    status text not null default 'closed'
        constraint financial_closings_status_check check (status in ('closed', 'reversed')),
    notes text,
    justification text,
    reversed_at timestamptz,
    created_by uuid constraint financial_closings_created_by_fkey references public.profiles (id),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    constraint financial_closings_period_check check (period_end >= period_start)
);

create index financial_closings_organization_id_period_end_idx
    on public.financial_closings (organization_id, period_end desc);
create index financial_closings_organization_id_status_period_idx
    on public.financial_closings (organization_id, status, period_start, period_end);
create index financial_closings_created_by_idx on public.financial_closings (created_by);

create trigger financial_closings_touch_updated_at
    before update on public.financial_closings
    for each row execute function app_private.touch_updated_at();

revoke all on public.financial_movements, public.accounts_payable, public.accounts_receivable,
    public.financial_closings from anon, authenticated;
grant select on public.financial_movements, public.accounts_payable, public.accounts_receivable,
    public.financial_closings to authenticated;
grant all on public.financial_movements, public.accounts_payable, public.accounts_receivable,
    public.financial_closings to service_role;

alter table public.financial_movements enable row level security;
alter table public.accounts_payable enable row level security;
alter table public.accounts_receivable enable row level security;
alter table public.financial_closings enable row level security;

create policy financial_movements_select on public.financial_movements
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id())
           and ((select app_private.has_permission('view_financial'))
                or (select app_private.has_permission('view_history'))));
create policy accounts_payable_select on public.accounts_payable
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id())
           and (select app_private.has_permission('view_financial')));
create policy accounts_receivable_select on public.accounts_receivable
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id())
           and (select app_private.has_permission('view_financial')));
create policy financial_closings_select on public.financial_closings
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id())
           and (select app_private.has_permission('view_financial')));
