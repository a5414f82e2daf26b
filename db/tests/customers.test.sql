-- Customers through their procedures: what is stored, the photo folder, totals and history of their
-- purchases, a deletion that leaves their sales the name, permissions, other organizations'
-- customers and the audit trail.
begin;
set local search_path = tap, public;
select plan(53);

insert into auth.users (id, email) values
    ('c0570000-0000-4000-8000-00000000000a', 'ana@customers.test'),
    ('c0570000-0000-4000-8000-00000000000c', 'nina@customers.test'),
    ('c0570000-0000-4000-8000-00000000000f', 'fabio@customers.test'),
    ('c0570000-0000-4000-8000-00000000000b', 'bruno@customers.test');
select tap.sign_in('c0570000-0000-4000-8000-00000000000b');
select create_own_organization('Loja Vizinha', 'Bruno');
select create_customer('Cliente Vizinho', null, null, null, null, null) ->> 'id' as other_customer \gset
select tap.sign_in('c0570000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Clientes', 'Ana');
reset role;
select id as org from organizations where name = 'Loja Clientes' \gset
-- Nina holds no code; Fábio reads the money but does not sell.
insert into organization_invitations (organization_id, email, name, permission_codes) values
    (:'org', 'nina@customers.test', 'Nina', array[]::text[]),
    (:'org', 'fabio@customers.test', 'Fábio', array['view_financial']);
select tap.sign_in('c0570000-0000-4000-8000-00000000000c');
select accept_invitation();
select tap.sign_in('c0570000-0000-4000-8000-00000000000f');
select accept_invitation();

-- What is stored.
select tap.sign_in('c0570000-0000-4000-8000-00000000000a');
create temporary table refused_customer (label text, args text, code text) on commit drop;
insert into refused_customer values
    ('an empty name', $$'', null, null, null, null, null$$, 'ERR_NAME_REQUIRED'),
    ('a blank name', $$'   ', null, null, null, null, null$$, 'ERR_NAME_REQUIRED'),
    ('a one-letter name', $$' J ', null, null, null, null, null$$, 'ERR_INVALID_NAME'),
    ('a name over 120 characters', format('%L, null, null, null, null, null', repeat('a', 121)), 'ERR_INVALID_VALUES'),
    ('a phone over 20 characters', format('''Fone'', null, %L, null, null, null', repeat('9', 21)), 'ERR_INVALID_VALUES'),
    ('notes over 500 characters', format('''Notas'', null, null, null, null, %L', repeat('n', 501)), 'ERR_INVALID_VALUES');
grant select on refused_customer to authenticated;
select throws_ok(format('select create_customer(%s)', args), 'P0001', code, 'create_customer refuses ' || label)
from refused_customer order by label;

select results_eq(
    $$select name, document, phone, email, address, notes, status
      from jsonb_populate_record(null::customers,
           create_customer('  Joana  Lima ', ' 123.456 ', ' ', ' joana arroba loja ', ' Rua B, 10 ', ''))$$,
    $$values ('Joana  Lima', '123.456', null::text, 'joana arroba loja', 'Rua B, 10', null::text, 'active')$$,
    'texts are trimmed, blanks are null, document and e-mail are kept as typed');
select id as joana from customers where name = 'Joana  Lima' \gset
select is(update_customer(:'joana', 'Joana Lima', null, '11 99999-0000', 'joana@loja.com', null, 'Prefere PIX')
              ->> 'phone', '11 99999-0000', 'update_customer returns the stored customer');
select throws_ok(format('select update_customer(%L, '' '', null, null, null, null, null)', :'joana'), 'P0001',
    'ERR_NAME_REQUIRED', 'update_customer refuses a blank name');
select throws_ok(format('select set_customer_status(%L, ''blocked'')', :'joana'), 'P0001', 'ERR_INVALID_STATUS',
    'a status other than active or inactive is refused');
select set_customer_status(:'joana', 'inactive');
select is((select status from customers where id = :'joana'), 'inactive', 'a customer can be switched off');

create temporary table photo_case (label text, path text, accepted boolean) on commit drop;
insert into photo_case values
    ('a file of the organization''s customer folder', :'org' || '/customers/j1.jpg', true),
    ('the supplier folder of the organization', :'org' || '/suppliers/j1.jpg', false),
    ('another organization''s customer folder', gen_random_uuid() || '/customers/j1.jpg', false),
    ('a parent segment', :'org' || '/customers/../profiles/j1.jpg', false),
    ('a query string', :'org' || '/customers/j1.jpg?x=1', false);
grant select on photo_case to authenticated;
select lives_ok(format('select set_customer_photo(%L, %L)', :'joana', path), 'set_customer_photo takes ' || label)
from photo_case where accepted order by label;
select throws_ok(format('select set_customer_photo(%L, %L)', :'joana', path), 'P0001', 'ERR_INVALID_VALUES',
                 'set_customer_photo refuses ' || label)
from photo_case where not accepted order by label;
select set_customer_photo(:'joana', null);
select is((select photo_path from customers where id = :'joana'), null, 'a null photo path clears the photo');

-- Purchases: four sales on different days, one of them cancelled.
select set_customer_status(:'joana', 'active');
select create_customer('Sem Compras', null, null, null, null, null) ->> 'id' as idle \gset
select create_service('Corte', 10, 0, null, null, null) as service \gset
create temporary table purchase (label text, quantity integer, days_ago integer, sale uuid) on commit drop;
grant all on purchase to authenticated;
insert into purchase (label, quantity, days_ago) values ('today', 3, 0), ('two days ago', 5, 2),
                                                        ('nine days ago', 1, 9), ('forty days ago', 2, 40);
update purchase
   set sale = (create_sale(format('[{"service_id": "%s", "quantity": %s}]', :'service', quantity)::jsonb,
                           :'joana', 'cash', null, 0, null) ->> 'id')::uuid;
select cancel_sale(sale, 'Desistiu') from purchase where label = 'two days ago';
reset role;
-- Local noon of the day, so the sale's date is the same in the organization's zone.
update sales s
   set sold_at = ((now() at time zone 'America/Sao_Paulo')::date - p.days_ago + time '12:00')
                 at time zone 'America/Sao_Paulo'
  from purchase p where p.sale = s.id;
select tap.sign_in('c0570000-0000-4000-8000-00000000000a');

select results_eq(format('select customer_totals(%L)', :'joana'),
    $$values ('[{"total_sales": 3, "total_value": 60.00}]'::jsonb)$$,
    'totals count and sum the completed sales, not the cancelled one');
select results_eq(format('select customer_totals(%L)', :'idle'),
    $$values ('[{"total_sales": 0, "total_value": 0}]'::jsonb)$$, 'a customer without sales totals zero');

create temporary table history_case (label text, days integer, start_days integer, end_days integer, sort text,
                                     expected text[]) on commit drop;
insert into history_case values
    ('every sale, newest first by default', null, null, null, null,
     array['today', 'two days ago', 'nine days ago', 'forty days ago']),
    ('oldest first', null, null, null, 'date_asc', array['forty days ago', 'nine days ago', 'two days ago', 'today']),
    ('largest first', null, null, null, 'total_desc', array['two days ago', 'today', 'forty days ago', 'nine days ago']),
    ('smallest first', null, null, null, 'total_asc', array['nine days ago', 'forty days ago', 'today', 'two days ago']),
    ('the last 7 days, cancelled sales included', 7, null, null, null, array['today', 'two days ago']),
    ('the last 10 days', 10, null, null, null, array['today', 'two days ago', 'nine days ago']),
    ('from nine days ago to two days ago', null, 9, 2, 'date_asc', array['nine days ago', 'two days ago']),
    ('up to nine days ago', null, null, 9, null, array['nine days ago', 'forty days ago']),
    ('from yesterday', null, 1, null, null, array['today']);
grant select on history_case to authenticated;
select is(array(select p.label
                  from jsonb_array_elements(customer_sales_history(
                           :'joana', h.days,
                           (now() at time zone 'America/Sao_Paulo')::date - h.start_days,
                           (now() at time zone 'America/Sao_Paulo')::date - h.end_days, h.sort)) with ordinality r (item, n)
                  join purchase p on p.sale = (r.item ->> 'sale_id')::uuid
                 order by r.n),
          h.expected, 'customer_sales_history lists ' || h.label)
from history_case h order by h.label;
select results_eq(
    format($$select r ->> 'status', r ->> 'payment_method', (r ->> 'total')::numeric
             from jsonb_array_elements(customer_sales_history(%L, 7, null, null, 'date_asc')) r$$, :'joana'),
    $$values ('canceled', 'cash', 50.00), ('completed', 'cash', 30.00)$$,
    'each history row carries the status, method and total of the sale');
create temporary table refused_history (label text, args text) on commit drop;
insert into refused_history values
    ('an unknown order', $$null, null, null, 'name_asc'$$),
    ('zero days', $$0, null, null, null$$),
    ('negative days', $$-7, null, null, null$$);
grant select on refused_history to authenticated;
select throws_ok(format('select customer_sales_history(%L, %s)', :'joana', args), 'P0001', 'ERR_INVALID_VALUES',
                 'customer_sales_history refuses ' || label)
from refused_history order by label;

-- Who may do what: selling writes customers; seeing the money reads their purchases.
select tap.sign_in('c0570000-0000-4000-8000-00000000000f');
select lives_ok(format('select customer_totals(%L), customer_sales_history(%L, null, null, null, null)', :'joana', :'joana'),
    'view_financial reads a customer''s purchases');
select throws_ok($$select create_customer('Pelo Financeiro', null, null, null, null, null)$$, 'P0001',
    'ERR_PERMISSION_DENIED', 'view_financial does not register customers');
select tap.sign_in('c0570000-0000-4000-8000-00000000000c');
create temporary table customer_call (label text, call text) on commit drop;
insert into customer_call values
    ('create_customer', $$create_customer('Da Nina', null, null, null, null, null)$$),
    ('update_customer', format('update_customer(%L, ''Joana'', null, null, null, null, null)', :'joana')),
    ('set_customer_status', format('set_customer_status(%L, ''inactive'')', :'joana')),
    ('set_customer_photo', format('set_customer_photo(%L, null)', :'joana')),
    ('delete_customer', format('delete_customer(%L)', :'joana')),
    ('customer_totals', format('customer_totals(%L)', :'joana')),
    ('customer_sales_history', format('customer_sales_history(%L, null, null, null, null)', :'joana'));
grant select on customer_call to authenticated;
select throws_ok('select ' || call, 'P0001', 'ERR_PERMISSION_DENIED', label || ' is refused to a member without the code')
from customer_call order by label;
select tap.sign_in('c0570000-0000-4000-8000-00000000000a');
select throws_ok('select ' || replace(call, :'joana', :'other_customer'), 'P0001', 'ERR_NOT_FOUND',
                 label || ' does not reach another organization''s customer')
from customer_call where call like '%' || :'joana' || '%' order by label;

-- Deleting a customer with sales: the sales, their money and a receivable keep the name.
reset role;
insert into accounts_receivable (organization_id, customer_id, customer_name_snapshot, description, amount, due_date)
values (:'org', :'joana', 'Joana Lima', 'Fiado', 15, current_date);
select tap.sign_in('c0570000-0000-4000-8000-00000000000a');
select delete_customer(:'joana');
select is((select count(*)::int from customers where id = :'joana'), 0, 'a customer with sales is deleted');
select results_eq(
    format($$select s.customer_id, s.customer_name_snapshot, count(*)::int from sales s
             where s.id in (select sale from purchase) group by 1, 2$$),
    $$values (null::uuid, 'Joana Lima', 4)$$, 'their sales lose the reference and keep the name');
reset role;
select results_eq(
    $$select (select count(*)::int from financial_movements f
               where f.reference_id in (select sale from purchase) and f.customer_id is null
                 and f.customer_name_snapshot = 'Joana Lima'),
             (select count(*)::int from accounts_receivable where description = 'Fiado' and customer_id is null
                 and customer_name_snapshot = 'Joana Lima')$$,
    $$values (4, 1)$$, 'the money of those sales and the receivable keep the name too');
select tap.sign_in('c0570000-0000-4000-8000-00000000000a');
select throws_ok(format('select customer_totals(%L)', :'joana'), 'P0001', 'ERR_NOT_FOUND',
    'a deleted customer is not found');

-- One audit row per write, documents masked.
reset role;
select results_eq(
    format($$select action, count(*)::int from audit_logs
             where entity = 'customers' and entity_id = %L group by action order by action$$, :'joana'),
    $$values ('customer_create', 1), ('customer_delete', 1), ('customer_photo', 2), ('customer_status', 2),
             ('customer_update', 1)$$,
    'every successful write of the customer left exactly one audit row');
select results_eq(
    format($$select new_values ->> 'document', new_values ->> 'name' from audit_logs
             where action = 'customer_create' and entity_id = %L$$, :'joana'),
    $$values (U&'\2022\2022\2022\2022\2022\2022', 'Joana  Lima')$$,
    'the audit trail keeps the name and never the document');

select * from finish();
rollback;
