-- The registers the client writes directly: product sectors, withdrawal sectors and units. Reads
-- are organization-wide (every page needs these lookups); inserts and updates are column grants
-- plus policies, deletions go through delete_sector / delete_unit.

create table public.product_sectors (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint product_sectors_organization_id_fkey references public.organizations (id)
        on delete cascade,
    name text not null constraint product_sectors_name_check check (char_length(name) between 1 and 120),
    status text not null default 'active'
        constraint product_sectors_status_check check (status in ('active', 'inactive')),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

-- The client finds a sector it just created by a case-insensitive name match.
create unique index product_sectors_organization_id_name_key
    on public.product_sectors (organization_id, lower(name));

create table public.withdrawal_sectors (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint withdrawal_sectors_organization_id_fkey references public.organizations (id)
        on delete cascade,
    name text not null constraint withdrawal_sectors_name_check check (char_length(name) between 1 and 120),
    status text not null default 'active'
        constraint withdrawal_sectors_status_check check (status in ('active', 'inactive')),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

create unique index withdrawal_sectors_organization_id_name_key
    on public.withdrawal_sectors (organization_id, lower(name));

-- System units belong to no organization and are shared by all of them.
create table public.units (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid
        constraint units_organization_id_fkey references public.organizations (id) on delete cascade,
    name text not null constraint units_name_check check (char_length(name) between 1 and 60),
    symbol text constraint units_symbol_check check (char_length(symbol) <= 12),
    allows_decimal boolean not null default false,
    is_system boolean not null default false,
    status text not null default 'active'
        constraint units_status_check check (status in ('active', 'inactive')),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    constraint units_system_scope_check check (is_system = (organization_id is null))
);

create unique index units_organization_id_name_key on public.units (organization_id, lower(name))
    where organization_id is not null;
create unique index units_system_name_key on public.units (lower(name)) where is_system;

-- Fixed ids: the client breaks ties on id, which makes "Unidade" its default unit.
insert into public.units (id, organization_id, name, symbol, allows_decimal, is_system) values
    ('00000000-0000-4000-8000-000000000001', null, 'Unidade', 'un', false, true),
    ('00000000-0000-4000-8000-000000000002', null, 'Quilograma', 'kg', true, true),
    ('00000000-0000-4000-8000-000000000003', null, 'Grama', 'g', true, true),
    ('00000000-0000-4000-8000-000000000004', null, 'Litro', 'L', true, true),
    ('00000000-0000-4000-8000-000000000005', null, 'Mililitro', 'ml', true, true),
    ('00000000-0000-4000-8000-000000000006', null, 'Metro', 'm', true, true),
    ('00000000-0000-4000-8000-000000000007', null, 'Caixa', 'cx', false, true),
    ('00000000-0000-4000-8000-000000000008', null, 'Pacote', 'pct', false, true);

-- A direct insert refused by the insert policy would surface as a bare 42501, which the client can
-- only show as an unexpected error. This guard runs before the policy's check and names the
-- refusal. The codes that allow the insert are the trigger's arguments, the same ones the policy
-- names. A writer without a user id is an operator and passes.
create function app_private.guard_register_insert()
returns trigger
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_code text;
begin
    if auth.uid() is null then
        return new;
    end if;
    foreach v_code in array tg_argv loop
        if app_private.has_permission(v_code) then
            return new;
        end if;
    end loop;
    raise exception 'ERR_PERMISSION_DENIED';
end
$$;

-- Direct writes have no procedure to write their audit row, so the table does. Rows written by an
-- operator (no user id) have no member to attribute them to and are not audited. The action is
-- named after the register: sector_create / sector_update / unit_create / unit_update.
create function app_private.audit_register_write()
returns trigger
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member;
begin
    if auth.uid() is null then
        return null;
    end if;
    v_member := app_private.require_member();
    perform app_private.write_audit(
        v_member,
        case when tg_table_name = 'units' then 'unit' else 'sector' end
            || case when tg_op = 'INSERT' then '_create' else '_update' end,
        tg_table_name, new.id, null,
        case when tg_op = 'UPDATE' then to_jsonb(old) end,
        to_jsonb(new));
    return null;
end
$$;

revoke execute on function app_private.guard_register_insert() from public, anon;
revoke execute on function app_private.audit_register_write() from public, anon;

create trigger product_sectors_guard_insert
    before insert on public.product_sectors
    for each row execute function app_private.guard_register_insert('manage_sectors', 'manage_products');
create trigger product_sectors_trim_fields
    before insert or update on public.product_sectors
    for each row execute function app_private.trim_register_fields();
create trigger product_sectors_touch_updated_at
    before update on public.product_sectors
    for each row execute function app_private.touch_updated_at();
create trigger product_sectors_audit
    after insert or update on public.product_sectors
    for each row execute function app_private.audit_register_write();

create trigger withdrawal_sectors_guard_insert
    before insert on public.withdrawal_sectors
    for each row execute function app_private.guard_register_insert('manage_sectors');
create trigger withdrawal_sectors_trim_fields
    before insert or update on public.withdrawal_sectors
    for each row execute function app_private.trim_register_fields();
create trigger withdrawal_sectors_touch_updated_at
    before update on public.withdrawal_sectors
    for each row execute function app_private.touch_updated_at();
create trigger withdrawal_sectors_audit
    after insert or update on public.withdrawal_sectors
    for each row execute function app_private.audit_register_write();

create trigger units_guard_insert
    before insert on public.units
    for each row execute function app_private.guard_register_insert('manage_units', 'manage_products');
create trigger units_trim_fields
    before insert or update on public.units
    for each row execute function app_private.trim_register_fields();
create trigger units_touch_updated_at
    before update on public.units
    for each row execute function app_private.touch_updated_at();
create trigger units_audit
    after insert or update on public.units
    for each row execute function app_private.audit_register_write();

-- Grants: reads for members; the client's direct writes by column; is_system is never writable.
revoke all on public.product_sectors, public.withdrawal_sectors, public.units from anon, authenticated;
grant select on public.product_sectors, public.withdrawal_sectors, public.units to authenticated;
grant insert (name, organization_id) on public.product_sectors, public.withdrawal_sectors to authenticated;
grant update (name, status) on public.product_sectors, public.withdrawal_sectors to authenticated;
grant insert (name, symbol, allows_decimal, organization_id) on public.units to authenticated;
grant update (name, symbol, allows_decimal, status) on public.units to authenticated;
grant all on public.product_sectors, public.withdrawal_sectors, public.units to service_role;

alter table public.product_sectors enable row level security;
alter table public.withdrawal_sectors enable row level security;
alter table public.units enable row level security;

create policy product_sectors_select on public.product_sectors
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
-- The product form creates sectors inline, so manage_products may insert them too.
create policy product_sectors_insert on public.product_sectors
    for insert
    to authenticated
    with check (organization_id = (select app_private.current_org_id())
                and ((select app_private.has_permission('manage_sectors'))
                     or (select app_private.has_permission('manage_products'))));
create policy product_sectors_update on public.product_sectors
    for update
    to authenticated
    using (organization_id = (select app_private.current_org_id())
           and (select app_private.has_permission('manage_sectors')))
    with check (organization_id = (select app_private.current_org_id()));

create policy withdrawal_sectors_select on public.withdrawal_sectors
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
create policy withdrawal_sectors_insert on public.withdrawal_sectors
    for insert
    to authenticated
    with check (organization_id = (select app_private.current_org_id())
                and (select app_private.has_permission('manage_sectors')));
create policy withdrawal_sectors_update on public.withdrawal_sectors
    for update
    to authenticated
    using (organization_id = (select app_private.current_org_id())
           and (select app_private.has_permission('manage_sectors')))
    with check (organization_id = (select app_private.current_org_id()));

create policy units_select on public.units
    for select
    to authenticated
    using (is_system or organization_id = (select app_private.current_org_id()));
create policy units_insert on public.units
    for insert
    to authenticated
    with check (organization_id = (select app_private.current_org_id())
                and not is_system
                and ((select app_private.has_permission('manage_units'))
                     or (select app_private.has_permission('manage_products'))));
-- System units are read-only: no policy reaches them.
create policy units_update on public.units
    for update
    to authenticated
    using (organization_id = (select app_private.current_org_id())
           and not is_system
           and (select app_private.has_permission('manage_units')))
    with check (organization_id = (select app_private.current_org_id()) and not is_system);
