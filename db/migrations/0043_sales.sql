-- Sales, their lines and their installment schedules. Written only by the sale procedures; every
-- member reads them (sellers list their own and each other's sales), scoped to the organization.
-- Products that a sale line names can no longer be deleted, and what a service sold is now summed
-- from the lines.

create table public.sales (
    id uuid primary key default gen_random_uuid(),
    organization_id uuid not null
        constraint sales_organization_id_fkey references public.organizations (id) on delete cascade,
    -- Null is the anonymous customer ("Consumidor final"); a deleted customer leaves the snapshot.
    customer_id uuid constraint sales_customer_id_fkey references public.customers (id) on delete set null,
    customer_name_snapshot text,
    -- The seller's auth user id: the reports filter sellers by it. The only key to profiles, so the
    -- unhinted profiles(...) embeds stay unambiguous.
    created_by uuid not null
        constraint sales_created_by_profiles_fkey references public.profiles (auth_user_id),
    sold_at timestamptz not null default now(),
    status text not null default 'completed'
        constraint sales_status_check check (status in ('completed', 'canceled')),
    -- A payment_methods.code of the organization, 'pending' included (codes never change).
    payment_method text not null,
    due_date date,
    gross_total numeric(14, 2) not null,
    discount numeric(14, 2) not null default 0 constraint sales_discount_check check (discount >= 0),
    -- After every discount, interest excluded.
    total numeric(14, 2) not null constraint sales_total_check check (total >= 0),
    total_cost numeric(14, 2) not null default 0,
    installments_count smallint constraint sales_installments_count_check check (installments_count between 2 and 12),
    interest_amount numeric(14, 2) not null default 0,
    -- Total plus interest, set with the schedule: what the customer pays in installments.
    installment_total numeric(14, 2),
    notes text,
    cancel_justification text,
    canceled_at timestamptz,
    -- Id of the form submission that created the sale; a retry with it returns this sale.
    request_id uuid,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    constraint sales_due_date_check check ((payment_method = 'pending') = (due_date is not null)),
    constraint sales_canceled_check check ((status = 'canceled') = (canceled_at is not null))
);

create index sales_organization_id_sold_at_idx on public.sales (organization_id, sold_at desc);
create index sales_organization_id_status_sold_at_idx on public.sales (organization_id, status, sold_at desc);
create index sales_organization_id_created_by_idx on public.sales (organization_id, created_by);
create index sales_customer_id_sold_at_idx on public.sales (customer_id, sold_at desc);
create index sales_organization_id_payment_method_idx on public.sales (organization_id, payment_method);
create unique index sales_organization_id_request_id_key
    on public.sales (organization_id, request_id) where request_id is not null;

create trigger sales_touch_updated_at
    before update on public.sales
    for each row execute function app_private.touch_updated_at();

-- Lines and installments are keyed by their position: the server returns an embedded array in the
-- order of its primary key, and the receipt prints them in that order. Their ids stay unique.
create table public.sale_items (
    id uuid not null default gen_random_uuid() constraint sale_items_id_key unique,
    organization_id uuid not null
        constraint sale_items_organization_id_fkey references public.organizations (id) on delete cascade,
    sale_id uuid not null constraint sale_items_sale_id_fkey references public.sales (id) on delete cascade,
    -- 1-based position in the cart: the order of the receipt.
    line_number smallint not null constraint sale_items_line_number_check check (line_number >= 1),
    line_type text not null constraint sale_items_line_type_check check (line_type in ('product', 'service')),
    product_id uuid constraint sale_items_product_id_fkey references public.products (id),
    -- A deleted service leaves its line with the name snapshot.
    service_id uuid constraint sale_items_service_id_fkey references public.services (id) on delete set null,
    service_name_snapshot text,
    quantity numeric(14, 3) not null constraint sale_items_quantity_check check (quantity > 0),
    unit_price numeric(14, 2) not null constraint sale_items_unit_price_check check (unit_price >= 0),
    discount numeric(14, 2) not null default 0,
    subtotal numeric(14, 2) not null,
    -- Frozen when sold: later entries do not change a sale's profit.
    unit_cost numeric(14, 4),
    stock_movement_id uuid constraint sale_items_stock_movement_id_fkey references public.stock_movements (id),
    created_at timestamptz not null default now(),
    constraint sale_items_kind_check check (
        (line_type = 'product' and product_id is not null and service_id is null)
        or (line_type = 'service' and product_id is null)),
    constraint sale_items_discount_check check (discount >= 0 and discount <= unit_price * quantity),
    constraint sale_items_pkey primary key (sale_id, line_number)
);

create index sale_items_organization_id_idx on public.sale_items (organization_id);
create index sale_items_product_id_idx on public.sale_items (product_id);
create index sale_items_service_id_idx on public.sale_items (service_id);
create index sale_items_stock_movement_id_idx on public.sale_items (stock_movement_id);

create table public.sale_installments (
    id uuid not null default gen_random_uuid() constraint sale_installments_id_key unique,
    organization_id uuid not null
        constraint sale_installments_organization_id_fkey references public.organizations (id) on delete cascade,
    sale_id uuid not null
        constraint sale_installments_sale_id_fkey references public.sales (id) on delete cascade,
    payment_method_id uuid not null
        constraint sale_installments_payment_method_id_fkey references public.payment_methods (id),
    installment_number smallint not null
        constraint sale_installments_installment_number_check check (installment_number >= 1),
    total_installments smallint not null,
    amount numeric(14, 2) not null constraint sale_installments_amount_check check (amount > 0),
    due_date date not null,
    status text not null default 'pending'
        constraint sale_installments_status_check check (status in ('pending', 'paid', 'canceled')),
    paid_at timestamptz,
    created_at timestamptz not null default now(),
    constraint sale_installments_number_check check (installment_number <= total_installments),
    constraint sale_installments_pkey primary key (sale_id, installment_number)
);

create index sale_installments_organization_id_idx on public.sale_installments (organization_id);
-- Deleting a payment method asks whether any installment used it.
create index sale_installments_payment_method_id_idx on public.sale_installments (payment_method_id);

revoke all on public.sales, public.sale_items, public.sale_installments from anon, authenticated;
grant select on public.sales, public.sale_items, public.sale_installments to authenticated;
grant all on public.sales, public.sale_items, public.sale_installments to service_role;

alter table public.sales enable row level security;
alter table public.sale_items enable row level security;
alter table public.sale_installments enable row level security;

create policy sales_select on public.sales
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));

create policy sale_items_select on public.sale_items
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));

create policy sale_installments_select on public.sale_installments
    for select
    to authenticated
    using (organization_id = (select app_private.current_org_id()));

-- As before, and a product named by a sale line is history too.
create or replace function public.delete_product(p_product_id uuid)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('deactivate_products');
    v_old public.products := app_private.lock_product(v_member, p_product_id);
begin
    if v_old.current_stock <> 0 then
        raise exception 'ERR_PRODUCT_HAS_STOCK';
    end if;
    if exists (select 1 from public.stock_entries e where e.product_id = p_product_id)
        or exists (select 1 from public.stock_movements m where m.product_id = p_product_id)
        or exists (select 1 from public.product_price_history h where h.product_id = p_product_id)
        or exists (select 1 from public.sale_items i where i.product_id = p_product_id) then
        raise exception 'ERR_PRODUCT_HAS_HISTORY';
    end if;
    delete from public.products where id = p_product_id;
    perform app_private.write_audit(v_member, 'product_delete', 'products', p_product_id, null,
                                    to_jsonb(v_old), null);
end
$$;

-- What a service sold in completed sales: the number of sales, their revenue from its lines and
-- the profit over the cost frozen on each line.
create or replace function public.service_totals(p_service_id uuid)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    v_member app_private.member := app_private.require_permission('register_sales');
begin
    if not exists (select 1
                   from public.services s
                   where s.id = p_service_id and s.organization_id = v_member.organization_id) then
        raise exception 'ERR_NOT_FOUND';
    end if;
    return (
        select jsonb_build_array(jsonb_build_object(
                   'total_sales', count(distinct s.id),
                   'total_revenue', coalesce(sum(i.subtotal), 0),
                   'total_profit', coalesce(round(sum(i.subtotal - coalesce(i.unit_cost, 0) * i.quantity), 2), 0)))
          from public.sale_items i
          join public.sales s on s.id = i.sale_id
         where i.service_id = p_service_id
           and i.organization_id = v_member.organization_id
           and s.status = 'completed');
end
$$;

revoke execute on function public.delete_product(uuid) from public, anon;
revoke execute on function public.service_totals(uuid) from public, anon;
grant execute on function public.delete_product(uuid) to authenticated;
grant execute on function public.service_totals(uuid) to authenticated;
