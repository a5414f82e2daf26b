-- The operator's settings: one row, read before sign-in (maintenance gate, sign-in page, version
-- gate) and inside a session (support contacts, links, announcements). Edited only by operators,
-- as service_role or as the database owner.

create table public.app_config (
    id smallint primary key default 1 constraint app_config_id_check check (id = 1),
    maintenance_enabled boolean not null default false,
    maintenance_message text not null default '',
    privacy_url text not null default '',
    terms_url text not null default '',
    play_store_link text not null default '',
    download_link text not null default '',
    web_url text not null default '',
    support_email text not null default '',
    whatsapp text not null default '',
    versao_minima_obrigatoria_android text not null default '',
    versao_atual_loja_android text not null default '',
    versao_minima_obrigatoria_ios text not null default '',
    versao_atual_loja_ios text not null default '',
    versao_minima_obrigatoria_windows text not null default '',
    versao_atual_loja_windows text not null default '',
    announcement text not null default '',
    notifications_announcement text not null default '',
    updated_at timestamptz not null default now()
);

-- The client reads the row as "exactly one row" in places and fails without it.
insert into public.app_config (id) values (1);

create trigger app_config_touch_updated_at
    before update on public.app_config
    for each row execute function app_private.touch_updated_at();

-- Without a session only what the three pre-login screens read. Column grants make an anonymous
-- "select *" fail instead of leaking the rest; the client always names its columns.
revoke all on public.app_config from anon, authenticated;
grant select (id, maintenance_enabled, maintenance_message, privacy_url, terms_url,
              play_store_link, download_link,
              versao_minima_obrigatoria_android, versao_atual_loja_android,
              versao_minima_obrigatoria_ios, versao_atual_loja_ios,
              versao_minima_obrigatoria_windows, versao_atual_loja_windows)
    on public.app_config to anon;
grant select on public.app_config to authenticated;
grant all on public.app_config to service_role;

alter table public.app_config enable row level security;

-- The one policy that admits anon: the row is public by nature, the column grants above decide
-- how much of it. No write policy: only roles that bypass row-level security write it.
create policy app_config_select on public.app_config
    for select
    to anon, authenticated
    using (id = 1);
