-- The statement the server runs for rest_embed.lua's request, straight to PostgreSQL.
\set cid random(1, 1000)
select null::bigint, count(*), coalesce(json_agg(_r), '[]')::text from (select t0."id" as "id", t0."total" as "total", t0."status" as "status", j1.v as "customer" from "public"."bench_orders" t0 left join lateral (select to_json(x2) as v from (select t3."name" as "name", t3."city" as "city" from "public"."bench_customers" t3 where t3."id" = t0."customer_id") x2) j1 on true where (t0."customer_id" = :cid) order by t0."id" asc) _r;
