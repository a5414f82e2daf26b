-- The operator's dated notices and each user's dismissals: a user hides a notice for itself only,
-- and dismissing twice (the client upserts) keeps one row.
begin;
set local search_path = tap, public;
select plan(9);

insert into auth.users (id, email) values
    ('9071c000-0000-4000-8000-000000000001', 'leitora@notices.test'),
    ('9071c000-0000-4000-8000-000000000002', 'vizinho@notices.test');
insert into app_notifications (id, title, body, active, created_at, expires_at) values
    ('9071c000-0000-4000-8000-0000000000a1', 'Nova versao', 'Atualize', true, now() - interval '1 day', now() + interval '7 days'),
    ('9071c000-0000-4000-8000-0000000000a2', 'Rascunho', '', false, now(), now() + interval '7 days');

-- The client's reads and its upsert, as the REST layer sends them.
select tap.sign_in('9071c000-0000-4000-8000-000000000001');
select results_eq(
    $$select title from app_notifications where active and expires_at > now() and id::text like '9071c000%'$$,
    $$values ('Nova versao')$$,
    'a user reads the active notices; drafts stay hidden');
select lives_ok(
    $$insert into app_notification_dismissals (notification_id, auth_user_id)
      values ('9071c000-0000-4000-8000-0000000000a1', '9071c000-0000-4000-8000-000000000001')
      on conflict (notification_id, auth_user_id) do update
      set notification_id = excluded.notification_id, auth_user_id = excluded.auth_user_id$$,
    'a user dismisses a notice with an upsert');
select lives_ok(
    $$insert into app_notification_dismissals (notification_id, auth_user_id)
      values ('9071c000-0000-4000-8000-0000000000a1', '9071c000-0000-4000-8000-000000000001')
      on conflict (notification_id, auth_user_id) do update
      set notification_id = excluded.notification_id, auth_user_id = excluded.auth_user_id$$,
    'dismissing the same notice again succeeds');
select results_eq(
    $$select notification_id from app_notification_dismissals
      where auth_user_id = '9071c000-0000-4000-8000-000000000001'$$,
    $$values ('9071c000-0000-4000-8000-0000000000a1'::uuid)$$,
    'and leaves one row');
select throws_ok(
    $$insert into app_notification_dismissals (notification_id, auth_user_id)
      values ('9071c000-0000-4000-8000-0000000000a1', '9071c000-0000-4000-8000-000000000002')$$,
    '42501', null, 'a user cannot dismiss a notice for someone else');
select throws_ok(
    $$update app_notification_dismissals set dismissed_at = now() - interval '1 year'$$,
    '42501', null, 'the dismissal time is not the user''s to write');

select tap.sign_in('9071c000-0000-4000-8000-000000000002');
select is((select count(*)::int from app_notification_dismissals), 0,
    'another user does not see the first user''s dismissals');
select throws_ok($$insert into app_notifications (title, expires_at) values ('Falso', now())$$,
    '42501', null, 'users cannot publish notices');

set local role anon;
select throws_ok('select id from app_notifications', '42501', null,
    'notices are not readable without a session');

select * from finish();
rollback;
