-- Employees and their salary configurations, and the salary columns of the payables they generate.
-- Salaries are private: only holders of view_salary read these tables. Configurations are deleted
-- softly, so payables they generated stay recognisable (and masked) as salaries.

create table public.employees (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint employees_organization_id_fkey references public.organizations (id) on delete cascade,
    name text not null constraint employees_name_check check (char_length(name) between 1 and 120),
    name_search text generated always as (app_private.search_text(name)) stored,
    document text,
    matricula text,
    phone text,
    email text,
    photo_path text,
    notes text,
    status text not null default 'active'
        constraint employees_status_check check (status in ('active', 'inactive')),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

create index employees_organization_id_status_name_idx on public.employees (organization_id, status, name);
create index employees_name_search_idx on public.employees using gin (name_search extensions.gin_trgm_ops);

create trigger employees_touch_updated_at
    before update on public.employees
    for each row execute function app_private.touch_updated_at();

revoke all on public.employees from anon, authenticated;
grant select on public.employees to authenticated;
grant all on public.employees to service_role;

alter table public.employees enable row level security;

create policy employees_select on public.employees
    for select
    to authenticated
    using (
        organization_id = (select app_private.current_org_id())
        and (select app_private.has_permission('view_salary'))
    );

create table public.salary_configs (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint salary_configs_organization_id_fkey references public.organizations (id) on delete cascade,
    employee_id uuid not null
        constraint salary_configs_employee_id_fkey references public.employees (id),
    base_salary numeric(14, 2) not null constraint salary_configs_base_salary_check check (base_salary > 0),
    -- Benefit name -> amount; the payable is the base salary plus every benefit.
    benefits jsonb not null default '{}'
        constraint salary_configs_benefits_check check (jsonb_typeof(benefits) = 'object'),
    start_date date not null,
    end_date date constraint salary_configs_end_date_check check (end_date is null or end_date >= start_date),
    closing_day smallint not null default 5
        constraint salary_configs_closing_day_check check (closing_day between 1 and 28),
    status text not null default 'active'
        constraint salary_configs_status_check check (status in ('active', 'inactive')),
    -- The last time the configuration (or its employee) became active: months whose generation
    -- day falls before it were paused and are never generated afterwards.
    active_since date not null default current_date,
    -- The newest month already generated (its first day), so a renewal starts after it instead of
    -- walking every month since start_date.
    generated_through date,
    deleted_at timestamptz,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

create index salary_configs_employee_id_idx on public.salary_configs (employee_id) where deleted_at is null;
create index salary_configs_organization_id_status_idx
    on public.salary_configs (organization_id, status) where deleted_at is null;

create trigger salary_configs_touch_updated_at
    before update on public.salary_configs
    for each row execute function app_private.touch_updated_at();

revoke all on public.salary_configs from anon, authenticated;
grant select on public.salary_configs to authenticated;
grant all on public.salary_configs to service_role;

alter table public.salary_configs enable row level security;

create policy salary_configs_select on public.salary_configs
    for select
    to authenticated
    using (
        organization_id = (select app_private.current_org_id())
        and (select app_private.has_permission('view_salary'))
    );

alter table public.accounts_payable
    add column employee_id uuid constraint accounts_payable_employee_id_fkey references public.employees (id),
    add column salary_config_id uuid
        constraint accounts_payable_salary_config_id_fkey references public.salary_configs (id),
    -- First day of the salary month.
    add column salary_period date,
    add constraint accounts_payable_salary_check check ((salary_config_id is null) = (salary_period is null));

-- One payable per configuration and month, however often or concurrently renewals run.
create unique index accounts_payable_salary_config_id_salary_period_key
    on public.accounts_payable (salary_config_id, salary_period) where salary_config_id is not null;
create index accounts_payable_employee_id_idx on public.accounts_payable (employee_id);
