-- The sale sale_load.lua makes, as the same member, straight into PostgreSQL.
\set first random(1, :products)
\set second random(1, :products)
select id as first_id from bench.products where n = :first \gset
select id as second_id from bench.products where n = :second \gset
begin;
select set_config('role', 'authenticated', true), set_config('request.jwt.claims', :claims, true);
select public.create_sale(
    jsonb_build_array(jsonb_build_object('product_id', :first_id::uuid, 'quantity', 1),
                      jsonb_build_object('product_id', :second_id::uuid, 'quantity', 1)),
    null, 'cash', null, 0, null)::text;
commit;
