-- The call rest_rpc.lua makes, as one would write it against PostgreSQL directly.
\set cid random(1, 1000)
select to_json(public.bench_customer_summary(:cid))::text;
