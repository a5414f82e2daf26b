-- Services an organization sells next to its products: a cost and a price, no stock. Written only
-- by the service procedures; sale lines keep a deleted service's name in their own snapshot.

create table public.services (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint services_organization_id_fkey references public.organizations (id) on delete cascade,
    name text not null constraint services_name_check check (char_length(name) between 1 and 120),
    name_search text generated always as (app_private.search_text(name)) stored,
    -- Whatever the shop types (a CPF, a CNPJ, a code of its own); the search never looks at it.
    document text,
    cost_price numeric(14, 2) not null default 0 constraint services_cost_price_check check (cost_price >= 0),
    sale_price numeric(14, 2) not null constraint services_sale_price_check check (sale_price > 0),
    photo_path text,
    notes text,
    status text not null default 'active'
        constraint services_status_check check (status in ('active', 'inactive')),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

-- The register lists by status and name and searches the name without accents.
create index services_organization_id_status_name_idx on public.services (organization_id, status, name);
create index services_name_search_idx on public.services using gin (name_search extensions.gin_trgm_ops);

create trigger services_touch_updated_at
    before update on public.services
    for each row execute function app_private.touch_updated_at();

revoke all on public.services from anon, authenticated;
grant select on public.services to authenticated;
grant all on public.services to service_role;

alter table public.services enable row level security;

create policy services_select on public.services
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
