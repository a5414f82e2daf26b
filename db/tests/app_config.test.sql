-- The operator's configuration row: public in the columns the pre-login screens read, whole for
-- signed-in users, written only by operators.
begin;
set local search_path = tap, public;
select plan(12);

update app_config
set maintenance_message = 'Manutencao programada', privacy_url = 'https://vendimo.test/privacidade',
    versao_minima_obrigatoria_windows = '1.4.0', support_email = 'suporte@vendimo.test',
    announcement = 'Novidades na versao 1.5'
where id = 1;

set local role anon;
select set_config('request.jwt.claims', '{"role": "anon"}', true);
select results_eq('select maintenance_enabled, maintenance_message from app_config where id = 1',
    $$values (false, 'Manutencao programada')$$,
    'without a session the maintenance gate reads its two columns');
select results_eq('select privacy_url, terms_url, play_store_link, download_link from app_config where id = 1',
    $$values ('https://vendimo.test/privacidade', '', '', '')$$,
    'without a session the sign-in page reads the policy addresses and links');
select lives_ok($$select versao_minima_obrigatoria_android, versao_atual_loja_android,
                         versao_minima_obrigatoria_ios, versao_atual_loja_ios,
                         versao_minima_obrigatoria_windows, versao_atual_loja_windows, download_link
                  from app_config where id = 1$$,
    'without a session the version gate reads every version key');
select throws_ok('select support_email from app_config', '42501', null,
    'without a session the support contacts are refused');
select throws_ok('select announcement, notifications_announcement from app_config', '42501', null,
    'without a session the announcements are refused');
select throws_ok('select * from app_config', '42501', null,
    'without a session a read of every column is refused rather than trimmed');
select throws_ok($$update app_config set maintenance_enabled = true$$, '42501', null,
    'without a session nothing can be written');

-- Any signed-in user, even one without an organization yet.
set local role authenticated;
select set_config('request.jwt.claims',
    '{"sub": "a9900000-0000-4000-8000-000000000001", "role": "authenticated"}', true);
select results_eq('select support_email, announcement, whatsapp from app_config',
    $$values ('suporte@vendimo.test', 'Novidades na versao 1.5', '')$$,
    'a signed-in user reads every column of the single row');
select throws_ok($$update app_config set announcement = 'Pirata'$$, '42501', null,
    'a signed-in user cannot write the configuration');
select throws_ok($$insert into app_config (id) values (1)$$, '42501', null,
    'a signed-in user cannot add a row');

set local role service_role;
select lives_ok($$update app_config set maintenance_enabled = true where id = 1$$,
    'an operator edits the configuration as service_role');
reset role;
select throws_ok($$insert into app_config (id) values (2)$$, '23514', null,
    'there is never a second configuration row');

select * from finish();
rollback;
