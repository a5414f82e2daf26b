-- Customers of an organization. Written only by the customer procedures; sales, receivables and
-- movements keep a deleted customer's name in their own snapshots. The table lands before its
-- procedures because the financial book references it.

create table public.customers (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint customers_organization_id_fkey references public.organizations (id) on delete cascade,
    name text not null constraint customers_name_check check (char_length(name) between 1 and 120),
    name_search text generated always as (app_private.search_text(name)) stored,
    -- As typed: the form does not validate it.
    document text,
    phone text,
    email text,
    address text,
    notes text,
    photo_path text,
    status text not null default 'active'
        constraint customers_status_check check (status in ('active', 'inactive')),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

-- The register lists by status and name and searches the name without accents.
create index customers_organization_id_status_name_idx on public.customers (organization_id, status, name);
create index customers_name_search_idx on public.customers using gin (name_search extensions.gin_trgm_ops);

create trigger customers_touch_updated_at
    before update on public.customers
    for each row execute function app_private.touch_updated_at();

revoke all on public.customers from anon, authenticated;
grant select on public.customers to authenticated;
grant all on public.customers to service_role;

alter table public.customers enable row level security;

create policy customers_select on public.customers
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
