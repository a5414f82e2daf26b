-- The catalogue of permission codes the program checks. The same for every organization; the
-- users page shows each code's description as a chip, grouped by category.

create table public.permissions (
    code text primary key constraint permissions_code_check check (code ~ '^[a-z_]+$'),
    description text not null,
    category text not null constraint permissions_category_check
        check (category in ('products', 'price', 'stock', 'sales', 'financial', 'history', 'admin'))
);

insert into public.permissions (code, category, description) values
    ('view_products', 'products', 'Ver produtos'),
    ('create_products', 'products', 'Cadastrar produtos'),
    ('edit_products', 'products', 'Editar produtos'),
    ('manage_products', 'products', 'Gerenciar fotos, vínculos e opções de produtos'),
    ('deactivate_products', 'products', 'Inativar e excluir produtos'),
    ('change_sale_price', 'price', 'Alterar preço de venda e promoções'),
    ('view_costs', 'price', 'Ver custos e margens'),
    ('view_stock', 'stock', 'Ver estoque'),
    ('register_entries', 'stock', 'Registrar entradas de estoque'),
    ('register_exits', 'stock', 'Registrar saídas de estoque'),
    ('adjust_stock', 'stock', 'Ajustar estoque'),
    ('register_sales', 'sales', 'Registrar vendas, clientes e serviços'),
    ('cancel_sales', 'sales', 'Cancelar vendas'),
    ('view_financial', 'financial', 'Ver financeiro'),
    ('register_financial_movement', 'financial', 'Registrar movimentações e categorias'),
    ('manage_payable', 'financial', 'Gerenciar contas a pagar'),
    ('manage_receivable', 'financial', 'Gerenciar contas a receber'),
    ('perform_closing', 'financial', 'Fechar e estornar períodos'),
    ('view_salary', 'financial', 'Ver salários e colaboradores'),
    ('view_history', 'history', 'Ver histórico'),
    ('view_audit', 'history', 'Ver auditoria'),
    ('manage_users', 'admin', 'Gerenciar usuários'),
    ('edit_permissions', 'admin', 'Editar permissões'),
    ('manage_sectors', 'admin', 'Gerenciar setores'),
    ('manage_units', 'admin', 'Gerenciar unidades'),
    ('manage_suppliers', 'admin', 'Gerenciar fornecedores'),
    ('manage_settings', 'admin', 'Gerenciar meios de pagamento e PIX');

revoke all on public.permissions from anon, authenticated;
grant select on public.permissions to authenticated;
grant all on public.permissions to service_role;

alter table public.permissions enable row level security;

-- The catalogue holds no organization's data: every member reads all of it.
create policy permissions_select on public.permissions
    for select
    to authenticated
    using (true);
