-- The financial book and customers: the categories every organization starts with, who reads
-- which table (money needs view_financial, movements also view_history), and that no member
-- writes them directly or reads another organization's rows.
begin;
set local search_path = tap, public;
select plan(40);

insert into auth.users (id, email) values
    ('37c00000-0000-4000-8000-00000000000a', 'ana@financial-book.test'),
    ('37c00000-0000-4000-8000-0000000000f1', 'vera@financial-book.test'),
    ('37c00000-0000-4000-8000-0000000000f2', 'hugo@financial-book.test'),
    ('37c00000-0000-4000-8000-0000000000f3', 'nina@financial-book.test'),
    ('37c00000-0000-4000-8000-00000000000b', 'bruno@financial-book.test');
select tap.sign_in('37c00000-0000-4000-8000-00000000000a');
select create_own_organization('Loja Livro', 'Ana');
select tap.sign_in('37c00000-0000-4000-8000-00000000000b');
select create_own_organization('Loja Outra', 'Bruno');
reset role;
select id as org from organizations where name = 'Loja Livro' \gset
-- Vera sees the book, Hugo only the history, Nina nothing of either.
insert into organization_invitations (organization_id, email, name, permission_codes) values
    (:'org', 'vera@financial-book.test', 'Vera', array['view_financial']),
    (:'org', 'hugo@financial-book.test', 'Hugo', array['view_history']),
    (:'org', 'nina@financial-book.test', 'Nina', array[]::text[]);
select tap.sign_in('37c00000-0000-4000-8000-0000000000f1');
select accept_invitation();
select tap.sign_in('37c00000-0000-4000-8000-0000000000f2');
select accept_invitation();
select tap.sign_in('37c00000-0000-4000-8000-0000000000f3');
select accept_invitation();
reset role;

-- Seeding.
select results_eq(format($$select name, movement_type, is_system, system_key, status from financial_categories
                           where organization_id = %L order by system_key$$, :'org'),
    $$values ('Salários', 'out', true, 'salaries', 'active'), ('Vendas', 'in', true, 'sales', 'active'),
             ('Compras de mercadoria', 'out', true, 'stock_purchases', 'active')$$,
    'a new organization starts with the three system categories');
select is_empty($$select o.id from organizations o
                  where (select count(*) from financial_categories c
                          where c.organization_id = o.id and c.system_key in ('sales', 'stock_purchases', 'salaries')) <> 3$$,
    'every organization, older ones included, holds the three system categories');
select lives_ok(format('select app_private.seed_organization_defaults(%L)', :'org'), 'seeding again is harmless');
select is((select count(*)::int from financial_categories where organization_id = :'org'), 3,
    'and adds nothing');

-- One row of every table in Loja Livro.
insert into customers (organization_id, name) values (:'org', 'Cliente Fiel');
insert into financial_movements (organization_id, movement_type, amount, description)
values (:'org', 'in', 10, 'Venda avulsa');
insert into accounts_payable (organization_id, description, amount) values (:'org', 'Aluguel', 900);
insert into accounts_receivable (organization_id, description, amount) values (:'org', 'Fiado', 30);
insert into financial_closings (organization_id, period_start, period_end, total_in, total_out, balance)
values (:'org', '2025-01-01Z', '2025-01-31Z', 10, 0, 10);

create temporary table readable (name text, tbl text, sees boolean) on commit drop;
insert into readable
select m.name, t.tbl,
       case when m.name = 'Bruno' then false
            when t.tbl in ('customers', 'financial_categories') then true
            when t.tbl = 'financial_movements' then m.name in ('Ana', 'Vera', 'Hugo')
            else m.name in ('Ana', 'Vera') end
from (values ('Ana'), ('Vera'), ('Hugo'), ('Nina'), ('Bruno')) m (name)
cross join (values ('customers'), ('financial_categories'), ('financial_movements'), ('accounts_payable'),
                   ('accounts_receivable'), ('financial_closings')) t (tbl);
grant select on readable to authenticated;
-- Whether the signed-in member reads any row of the table in Loja Livro.
create function pg_temp.sees(p_table text, p_org uuid)
returns boolean language plpgsql as $$
declare
    v_sees boolean;
begin
    execute format('select exists (select 1 from public.%I where organization_id = %L)', p_table, p_org) into v_sees;
    return v_sees;
end
$$;
\set check_reads 'select is(pg_temp.sees(tbl, ' :'org' '), sees, name || case when sees then '' reads '' else '' does not read '' end || tbl) from readable where name = '
select tap.sign_in('37c00000-0000-4000-8000-00000000000a');
:check_reads 'Ana' order by tbl;
select tap.sign_in('37c00000-0000-4000-8000-0000000000f1');
:check_reads 'Vera' order by tbl;
select tap.sign_in('37c00000-0000-4000-8000-0000000000f2');
:check_reads 'Hugo' order by tbl;
select tap.sign_in('37c00000-0000-4000-8000-0000000000f3');
:check_reads 'Nina' order by tbl;
select tap.sign_in('37c00000-0000-4000-8000-00000000000b');
:check_reads 'Bruno' order by tbl;
reset role;

-- No member writes the book directly, not even an administrator.
select tap.sign_in('37c00000-0000-4000-8000-00000000000a');
select throws_ok(format($$insert into %I (organization_id) values (%L)$$, t, :'org'), '42501', null,
                 'an administrator cannot insert into ' || t || ' directly')
from unnest(array['customers', 'financial_categories', 'financial_movements', 'accounts_payable',
                  'accounts_receivable', 'financial_closings']) t
order by t;

select * from finish();
rollback;
