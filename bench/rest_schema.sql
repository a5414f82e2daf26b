-- The benchmark's data: 1,000 customers with 10 orders each, row-level security on (a policy
-- that lets the anonymous role read everything, so the policy check is paid but filters nothing)
-- and a procedure that sums a customer's orders.
create table bench_customers (
    id int primary key,
    name text not null,
    city text not null
);
create table bench_orders (
    id int primary key,
    customer_id int not null references bench_customers (id),
    total numeric(14, 2) not null,
    status text not null,
    created_at timestamptz not null default now()
);
create index bench_orders_customer_id on bench_orders (customer_id);

insert into bench_customers
select i, 'Cliente ' || i, (array['Recife', 'Natal', 'Olinda', 'Caruaru'])[1 + i % 4]
from generate_series(1, 1000) i;
insert into bench_orders (id, customer_id, total, status)
select i, 1 + (i - 1) / 10, round((random() * 500)::numeric, 2), (array['paid', 'pending'])[1 + i % 2]
from generate_series(1, 10000) i;

alter table bench_customers enable row level security;
alter table bench_orders enable row level security;
create policy bench_customers_read on bench_customers for select to anon using (true);
create policy bench_orders_read on bench_orders for select to anon using (true);
grant select on bench_customers, bench_orders to anon;

create function bench_customer_summary(p_customer_id int) returns jsonb
    language sql stable
as $$
    select jsonb_build_object('orders', count(*), 'total', coalesce(sum(total), 0))
    from public.bench_orders
    where customer_id = p_customer_id
$$;

analyze bench_customers;
analyze bench_orders;
notify pgrst, 'reload schema';
