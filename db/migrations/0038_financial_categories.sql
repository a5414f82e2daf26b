-- Categories of the financial book, and the defaults every organization starts with. Procedures
-- find the system categories by their system_key, never by their name.

create table public.financial_categories (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint financial_categories_organization_id_fkey references public.organizations (id)
        on delete cascade,
    name text not null constraint financial_categories_name_check check (char_length(name) between 2 and 80),
    -- Never changes: movements already booked under the category keep their direction.
    movement_type text not null
        constraint financial_categories_movement_type_check check (movement_type in ('in', 'out')),
    is_system boolean not null default false,
    -- 'sales', 'stock_purchases' or 'salaries' on the seeded categories, null on the shop's own.
    system_key text,
    status text not null default 'active'
        constraint financial_categories_status_check check (status in ('active', 'inactive')),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

-- A duplicate name surfaces as 23505, which the client reads as "already exists".
create unique index financial_categories_organization_id_type_name_key
    on public.financial_categories (organization_id, movement_type, lower(name));
create unique index financial_categories_organization_id_system_key_key
    on public.financial_categories (organization_id, system_key) where system_key is not null;
create index financial_categories_organization_id_name_idx on public.financial_categories (organization_id, name);

create trigger financial_categories_touch_updated_at
    before update on public.financial_categories
    for each row execute function app_private.touch_updated_at();

revoke all on public.financial_categories from anon, authenticated;
grant select on public.financial_categories to authenticated;
grant all on public.financial_categories to service_role;

alter table public.financial_categories enable row level security;

create policy financial_categories_select on public.financial_categories
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));

-- What one organization starts with. Idempotent, so it can run again over organizations that
-- already hold some of it; the payment-method migration replaces it to add the system methods.
create function app_private.seed_organization_defaults(p_organization_id uuid)
returns void
language plpgsql
security definer
set search_path = ''
as $$
begin
    insert into public.financial_categories (organization_id, name, movement_type, is_system, system_key)
    values (p_organization_id, 'Vendas', 'in', true, 'sales'),
           (p_organization_id, 'Compras de mercadoria', 'out', true, 'stock_purchases'),
           (p_organization_id, 'Salários', 'out', true, 'salaries')
    on conflict do nothing;
end
$$;

create function app_private.seed_organization()
returns trigger
language plpgsql
security definer
set search_path = ''
as $$
begin
    perform app_private.seed_organization_defaults(new.id);
    return null;
end
$$;

revoke execute on function app_private.seed_organization_defaults(uuid) from public, anon;
revoke execute on function app_private.seed_organization() from public, anon;

create trigger organizations_seed_defaults
    after insert on public.organizations
    for each row execute function app_private.seed_organization();

-- Organizations created before this file get what a new one gets.
select app_private.seed_organization_defaults(o.id) from public.organizations o;
