-- Suppliers of an organization. Written only by the supplier procedures; history keeps a deleted
-- supplier's name through the snapshots of the rows that referenced it.

create table public.suppliers (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint suppliers_organization_id_fkey references public.organizations (id) on delete cascade,
    name text not null constraint suppliers_name_check check (char_length(name) between 1 and 120),
    name_search text generated always as (app_private.search_text(name)) stored,
    trade_name text constraint suppliers_trade_name_check check (char_length(trade_name) <= 120),
    trade_name_search text generated always as (app_private.search_text(trade_name)) stored,
    -- Digits only: a CPF (11) or a CNPJ (14). No document is null, never ''.
    document text constraint suppliers_document_check
        check (document ~ '^[0-9]{11}$' or document ~ '^[0-9]{14}$'),
    phone text constraint suppliers_phone_check check (char_length(phone) <= 20),
    email text constraint suppliers_email_check check (char_length(email) <= 120),
    address text constraint suppliers_address_check check (char_length(address) <= 200),
    notes text constraint suppliers_notes_check check (char_length(notes) <= 500),
    photo_path text,
    status text not null default 'active'
        constraint suppliers_status_check check (status in ('active', 'inactive')),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now()
);

create unique index suppliers_organization_id_document_key on public.suppliers (organization_id, document)
    where document is not null;
-- The register lists by status and name, and searches both names without accents.
create index suppliers_organization_id_status_name_idx on public.suppliers (organization_id, status, name);
create index suppliers_name_search_idx on public.suppliers using gin (name_search extensions.gin_trgm_ops);
create index suppliers_trade_name_search_idx
    on public.suppliers using gin (trade_name_search extensions.gin_trgm_ops);

create trigger suppliers_touch_updated_at
    before update on public.suppliers
    for each row execute function app_private.touch_updated_at();

revoke all on public.suppliers from anon, authenticated;
grant select on public.suppliers to authenticated;
grant all on public.suppliers to service_role;

alter table public.suppliers enable row level security;

create policy suppliers_select on public.suppliers
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));
