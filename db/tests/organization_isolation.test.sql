-- Two organizations side by side: a member of one can neither read nor change anything of the
-- other, through tables or through procedures.
begin;
set local search_path = tap, public;
select plan(25);

insert into auth.users (id, email) values
    ('150a0000-0000-4000-8000-00000000000a', 'ana@isolation.test'),
    ('150a0000-0000-4000-8000-0000000000ca', 'carla@isolation.test'),
    ('150a0000-0000-4000-8000-00000000000b', 'bruno@isolation.test'),
    ('150a0000-0000-4000-8000-0000000000cb', 'caio@isolation.test');

-- Ana owns Loja A, Bruno owns Loja B; each has one invited member with a code.
select tap.sign_in('150a0000-0000-4000-8000-00000000000a');
select create_own_organization('Loja A', 'Ana');
select tap.sign_in('150a0000-0000-4000-8000-00000000000b');
select create_own_organization('Loja B', 'Bruno');
reset role;
insert into organization_invitations (organization_id, email, name, permission_codes)
select id, case name when 'Loja A' then 'carla@isolation.test' else 'caio@isolation.test' end,
       case name when 'Loja A' then 'Carla' else 'Caio' end, array['view_audit']
from organizations where name in ('Loja A', 'Loja B');
select tap.sign_in('150a0000-0000-4000-8000-0000000000ca');
select accept_invitation();
select tap.sign_in('150a0000-0000-4000-8000-0000000000cb');
select accept_invitation();
reset role;
-- Pending invitations in both, and a notice each owner dismissed.
insert into organization_invitations (organization_id, email, name)
select id, lower(replace(name, ' ', '')) || '@pending.isolation.test', 'Pendente ' || name
from organizations where name in ('Loja A', 'Loja B');
insert into app_notifications (id, title, expires_at)
values ('150a0000-0000-4000-8000-0000000000f1', 'Aviso', now() + interval '1 day');
insert into app_notification_dismissals (notification_id, auth_user_id) values
    ('150a0000-0000-4000-8000-0000000000f1', '150a0000-0000-4000-8000-00000000000a'),
    ('150a0000-0000-4000-8000-0000000000f1', '150a0000-0000-4000-8000-00000000000b');

select id as org_b from organizations where name = 'Loja B' \gset
select id as bruno_profile from profiles where auth_user_id = '150a0000-0000-4000-8000-00000000000b' \gset
select id as caio_profile from profiles where auth_user_id = '150a0000-0000-4000-8000-0000000000cb' \gset

-- Reads: Ana, an administrator of Loja A, sees only Loja A.
select tap.sign_in('150a0000-0000-4000-8000-00000000000a');
select results_eq('select name from organizations', $$values ('Loja A')$$,
    'an administrator reads only its own organization');
select results_eq('select name from profiles order by name', $$values ('Ana'), ('Carla')$$,
    'an administrator reads only its own organization''s members');
select is((select count(*)::int from user_permissions where organization_id = :'org_b'), 0,
    'codes granted in another organization are invisible');
select is((select count(*)::int from user_permissions), 1,
    'the codes granted in its own organization are visible');
select results_eq('select name from organization_invitations order by name',
    $$values ('Carla'), ('Pendente Loja A')$$,
    'invitations of another organization are invisible');
select is((select count(*)::int from audit_logs where organization_id = :'org_b'), 0,
    'audit rows of another organization are invisible');
select is((select count(*)::int from audit_logs), 1,
    'the join of its own member is in its audit trail');
select results_eq('select auth_user_id from app_notification_dismissals',
    $$values ('150a0000-0000-4000-8000-00000000000a'::uuid)$$,
    'a user reads only its own dismissals');

-- Carla, a member with view_audit, sees her organization's trail and no other's.
select tap.sign_in('150a0000-0000-4000-8000-0000000000ca');
select results_eq('select entity_id from audit_logs',
    $$select id from profiles where name = 'Carla'$$,
    'a member with view_audit reads its own organization''s trail only');
select is((select count(*)::int from organization_invitations), 0,
    'a member without manage_users reads no invitation, not even of its own organization');

-- Writes through tables: nothing of Loja B changes, whatever Ana sends.
select tap.sign_in('150a0000-0000-4000-8000-00000000000a');
with changed as (update organizations set name = 'Tomada' where id = :'org_b' returning 1)
select is(count(*)::int, 0, 'renaming another organization updates no row') from changed;
with changed as (update profiles set name = 'Tomado' where id = :'bruno_profile' returning 1)
select is(count(*)::int, 0, 'renaming a member of another organization updates no row') from changed;
with changed as (
    update app_notification_dismissals set auth_user_id = auth_user_id
    where auth_user_id = '150a0000-0000-4000-8000-00000000000b' returning 1)
select is(count(*)::int, 0, 'another user''s dismissal cannot be touched') from changed;
select throws_ok(format($$update profiles set is_admin = true where id = %L$$, :'caio_profile'),
    '42501', null, 'no member may write the administrator flag directly');
select throws_ok(format($$delete from profiles where id = %L$$, :'bruno_profile'),
    '42501', null, 'no member may delete profiles directly');
select throws_ok(format($$insert into profiles (organization_id, auth_user_id, name, email)
                          values (%L, auth.uid(), 'Intrusa', 'ana@isolation.test')$$, :'org_b'),
    '42501', null, 'no member may insert itself into another organization');
select throws_ok(format($$insert into user_permissions (profile_id, permission_code, organization_id)
                          values (%L, 'view_audit', %L)$$, :'bruno_profile', :'org_b'),
    '42501', null, 'no member may grant codes directly');
select throws_ok(format($$update organizations set owner_user_id = null where id = %L$$, :'org_b'),
    '42501', null, 'no member may write the owner directly');
select throws_ok($$insert into app_notification_dismissals (notification_id, auth_user_id)
                   values ('150a0000-0000-4000-8000-0000000000f1', '150a0000-0000-4000-8000-0000000000cb')$$,
    '42501', null, 'a dismissal cannot be written for another user');

-- Writes through procedures: they act on the caller's own rows only.
select throws_ok(format($$select set_my_photo(%L)$$, :'org_b' || '/profiles/ana.jpg'),
    'P0001', 'ERR_INVALID_VALUES', 'a photo path in another organization''s folder is refused');
select set_my_name('Ana Paula');
select create_own_organization('Loja Nova', 'Ana');
select throws_ok('select accept_invitation()', 'P0001', 'ERR_ALREADY_MEMBER',
    'a member cannot take another organization''s invitation');

reset role;
select results_eq(
    $$select o.name, p.name, p.is_admin from organizations o join profiles p on p.organization_id = o.id
      where p.auth_user_id in ('150a0000-0000-4000-8000-00000000000a', '150a0000-0000-4000-8000-00000000000b')
        and p.id = o.owner_user_id
      order by o.name$$,
    $$values ('Loja A', 'Ana Paula', true), ('Loja B', 'Bruno', true)$$,
    'afterwards each organization still has its own name and owner, and no third was created');
select is((select count(*)::int from user_permissions where organization_id = :'org_b'), 1,
    'the other organization''s codes are unchanged');
select is((select status from organization_invitations
           where email = 'lojab@pending.isolation.test'), 'pending',
    'the other organization''s pending invitation is untouched');

select tap.sign_in('150a0000-0000-4000-8000-00000000000b');
select is(get_session_context() -> 'usage' ->> 'users', '2',
    'the member count covers only the caller''s own organization');

select * from finish();
rollback;
