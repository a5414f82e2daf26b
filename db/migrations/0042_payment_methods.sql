-- The ways an organization is paid. Sales and movements keep the method's code, not its id: codes
-- never change, and a method in use cannot be deleted. Seven system methods come with every
-- organization; "pending" among them stands for a sale that is paid later.

create table public.payment_methods (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint payment_methods_organization_id_fkey references public.organizations (id) on delete cascade,
    code text not null constraint payment_methods_code_check check (code ~ '^[a-z0-9_]{2,30}$'),
    label text not null constraint payment_methods_label_check check (char_length(label) between 1 and 60),
    active boolean not null default true,
    is_system boolean not null default false,
    is_credit boolean not null default false,
    max_installments smallint not null default 1
        constraint payment_methods_max_installments_check check (max_installments between 1 and 12),
    -- Bands {min, max, rate} in the order the shop gave them: the first band holding a count wins.
    interest_config jsonb not null default '[]'
        constraint payment_methods_interest_config_check check (jsonb_typeof(interest_config) = 'array'),
    interest_absorbed_by_store boolean not null default false,
    pix_key text,
    pix_key_type text
        constraint payment_methods_pix_key_type_check
        check (pix_key_type in ('cpf', 'cnpj', 'email', 'phone', 'random')),
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    constraint payment_methods_organization_id_code_key unique (organization_id, code)
);

create index payment_methods_organization_id_label_idx on public.payment_methods (organization_id, label);

create trigger payment_methods_touch_updated_at
    before update on public.payment_methods
    for each row execute function app_private.touch_updated_at();

revoke all on public.payment_methods from anon, authenticated;
grant select on public.payment_methods to authenticated;
grant all on public.payment_methods to service_role;

alter table public.payment_methods enable row level security;

create policy payment_methods_select on public.payment_methods
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));

-- What one organization starts with: the categories as before, and now the seven system methods.
create or replace function app_private.seed_organization_defaults(p_organization_id uuid)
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
    insert into public.payment_methods (organization_id, code, label, is_system, is_credit, max_installments)
    values (p_organization_id, 'cash', 'Dinheiro', true, false, 1),
           (p_organization_id, 'pix', 'PIX', true, false, 1),
           (p_organization_id, 'debit', 'Débito', true, false, 1),
           (p_organization_id, 'credit', 'Crédito', true, true, 12),
           (p_organization_id, 'transfer', 'Transferência', true, false, 1),
           (p_organization_id, 'other', 'Outros', true, false, 1),
           (p_organization_id, 'pending', 'Pagamento pendente', true, false, 1)
    on conflict do nothing;
end
$$;

revoke execute on function app_private.seed_organization_defaults(uuid) from public, anon;

-- Organizations created before this file get the methods a new one gets.
select app_private.seed_organization_defaults(o.id) from public.organizations o;
