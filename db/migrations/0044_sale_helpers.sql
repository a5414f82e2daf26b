-- A sale as the detail page reads it: the row, its customer and seller, the lines in cart order
-- and the installments in their order. The sale procedures return it.
create function app_private.sale_json(p_sale_id uuid)
returns jsonb
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    return (
        select to_jsonb(s) || jsonb_build_object(
                   'customer', (select jsonb_build_object('name', c.name)
                                  from public.customers c where c.id = s.customer_id),
                   'seller', (select jsonb_build_object('name', p.name, 'photo_path', p.photo_path)
                                from public.profiles p where p.auth_user_id = s.created_by),
                   'sale_items', coalesce((
                       select jsonb_agg(to_jsonb(i) || jsonb_build_object(
                                  'product', (select jsonb_build_object('name', pr.name)
                                                from public.products pr where pr.id = i.product_id),
                                  'service', (select jsonb_build_object('name', sv.name)
                                                from public.services sv where sv.id = i.service_id))
                              order by i.line_number)
                         from public.sale_items i
                        where i.sale_id = s.id), '[]'::jsonb),
                   'sale_installments', coalesce((
                       select jsonb_agg(to_jsonb(n) order by n.installment_number)
                         from public.sale_installments n
                        where n.sale_id = s.id), '[]'::jsonb))
          from public.sales s
         where s.id = p_sale_id);
end
$$;

revoke execute on function app_private.sale_json(uuid) from public, anon;
