-- The session snapshot every sign-in loads, and the refusals that keep a member out: the same
-- checks guard every procedure and every policy.
begin;
set local search_path = tap, public;
select plan(27);

-- Acts as an auth user through the API role, as the server does for each request.
insert into auth.users (id, email) values
    ('5e550000-0000-4000-8000-000000000001', 'rosa@session.test'),
    ('5e550000-0000-4000-8000-000000000002', 'marcos@session.test'),
    ('5e550000-0000-4000-8000-000000000003', 'sem.convite@session.test'),
    ('5e550000-0000-4000-8000-000000000004', 'beto@session.test'),
    ('5e550000-0000-4000-8000-000000000005', 'ines@session.test'),
    ('5e550000-0000-4000-8000-000000000006', 'ruth@session.test');

select tap.sign_in('5e550000-0000-4000-8000-000000000001');
select create_own_organization('Mercado Central', 'Dona Rosa');
reset role;

-- Members join as invite_user leaves them: a pending invitation, accepted at their first load.
insert into organization_invitations (organization_id, email, name, permission_codes)
select o.id, v.email, v.name, v.codes
from organizations o,
     (values ('marcos@session.test', 'Marcos', array['view_products', 'manage_users']),
             ('beto@session.test', 'Beto', array['view_products']),
             ('ines@session.test', 'Ines', array['view_products']),
             ('ruth@session.test', 'Ruth', array['view_products'])) as v (email, name, codes)
where o.name = 'Mercado Central';
select tap.sign_in('5e550000-0000-4000-8000-000000000002');
select accept_invitation();
select tap.sign_in('5e550000-0000-4000-8000-000000000004');
select accept_invitation();
select tap.sign_in('5e550000-0000-4000-8000-000000000005');
select accept_invitation();
select tap.sign_in('5e550000-0000-4000-8000-000000000006');
select accept_invitation();
reset role;

update profiles set status = 'blocked' where auth_user_id = '5e550000-0000-4000-8000-000000000004';
update profiles set status = 'inactive' where auth_user_id = '5e550000-0000-4000-8000-000000000005';
update profiles set deleted_at = now() where auth_user_id = '5e550000-0000-4000-8000-000000000006';
update app_config set maintenance_enabled = true, maintenance_message = 'Voltamos as 14h' where id = 1;

-- The shape the client parses.
select tap.sign_in('5e550000-0000-4000-8000-000000000001');
select is(
    get_session_context(),
    (select jsonb_build_object(
                'profile_id', p.id,
                'name', 'Dona Rosa',
                'email', 'rosa@session.test',
                'photo_path', null,
                'is_admin', true,
                'is_owner', true,
                'organization', jsonb_build_object('id', o.id, 'name', 'Mercado Central'),
                'permissions', (select jsonb_agg(code order by code) from permissions),
                -- the owner, Marcos, and the blocked and inactive members; not the removed one
                'usage', jsonb_build_object('users', 4),
                'maintenance', jsonb_build_object('enabled', true, 'message', 'Voltamos as 14h'))
     from profiles p
     join organizations o on o.id = p.organization_id
     where p.auth_user_id = '5e550000-0000-4000-8000-000000000001'),
    'the owner gets the snapshot with every code, the member count and the maintenance notice');
select is(jsonb_array_length(get_session_context() -> 'permissions'), 27,
    'an administrator is listed with all 27 permission codes');

select tap.sign_in('5e550000-0000-4000-8000-000000000002');
select is(
    get_session_context() - 'profile_id' - 'organization' - 'usage' - 'maintenance',
    '{"name": "Marcos", "email": "marcos@session.test", "photo_path": null, "is_admin": false,
      "is_owner": false, "permissions": ["manage_users", "view_products"]}'::jsonb,
    'a member gets exactly its two codes, in code order, and is neither administrator nor owner');
select is(get_session_context() -> 'organization' ->> 'name', 'Mercado Central',
    'a member sees the organization it joined');

-- Who is kept out, and with which code.
select tap.sign_in('5e550000-0000-4000-8000-000000000003');
select throws_ok('select get_session_context()', 'P0001', 'ERR_NO_PROFILE',
    'an account without a profile gets ERR_NO_PROFILE, which sends the client to accept_invitation');

select tap.sign_in('5e550000-0000-4000-8000-000000000006');
select throws_ok('select get_session_context()', 'P0001', 'ERR_NO_PROFILE',
    'a removed member has no profile any more');

select tap.sign_in('5e550000-0000-4000-8000-000000000004');
select throws_ok('select get_session_context()', 'P0001', 'ERR_USER_BLOCKED',
    'a blocked member gets ERR_USER_BLOCKED');
select throws_ok($$select set_my_name('Beto Novo')$$, 'P0001', 'ERR_USER_BLOCKED',
    'a blocked member cannot call procedures either');
select is((select count(*)::int from profiles) + (select count(*)::int from organizations), 0,
    'a blocked member reads no row of its organization');

select tap.sign_in('5e550000-0000-4000-8000-000000000005');
select throws_ok('select get_session_context()', 'P0001', 'ERR_INACTIVE_USER',
    'an inactive member gets ERR_INACTIVE_USER');

select set_config('request.jwt.claims', '', true);
select throws_ok('select get_session_context()', 'P0001', 'ERR_UNAUTHENTICATED',
    'a request without a user gets ERR_UNAUTHENTICATED');

reset role;
update organizations set status = 'suspended' where name = 'Mercado Central';
select tap.sign_in('5e550000-0000-4000-8000-000000000001');
select throws_ok('select get_session_context()', 'P0001', 'ERR_ORG_SUSPENDED',
    'the owner of a suspended organization gets ERR_ORG_SUSPENDED');
select throws_ok('select set_my_onboarding_done()', 'P0001', 'ERR_ORG_SUSPENDED',
    'procedures refuse members of a suspended organization');
select is((select count(*)::int from profiles) + (select count(*)::int from organizations), 0,
    'a member of a suspended organization reads none of its rows');
select tap.sign_in('5e550000-0000-4000-8000-000000000004');
select throws_ok('select get_session_context()', 'P0001', 'ERR_USER_BLOCKED',
    'the member''s own state is reported before the organization''s');

reset role;
update organizations set status = 'inactive' where name = 'Mercado Central';
select tap.sign_in('5e550000-0000-4000-8000-000000000002');
select throws_ok('select get_session_context()', 'P0001', 'ERR_ORG_INACTIVE',
    'a member of an inactive organization gets ERR_ORG_INACTIVE');

reset role;
update organizations set status = 'active' where name = 'Mercado Central';

-- The permission helpers every later procedure and policy uses. They are not executable by the
-- API roles, so they are called here by the owner with the caller's claims.
select set_config('request.jwt.claims',
    '{"sub": "5e550000-0000-4000-8000-000000000002", "role": "authenticated"}', true);
select is((app_private.require_permission('manage_users')).name, 'Marcos',
    'require_permission lets a member with the code through and returns the member');
select throws_ok($$select app_private.require_permission('view_financial')$$, 'P0001',
    'ERR_PERMISSION_DENIED', 'require_permission refuses a member without the code');
select is((app_private.require_any_permission(array['view_financial', 'view_products'])).name, 'Marcos',
    'require_any_permission needs just one of the codes');
select throws_ok($$select app_private.require_admin()$$, 'P0001', 'ERR_PERMISSION_DENIED',
    'require_admin refuses a member who is not an administrator');
select ok(app_private.has_permission('manage_users') and not app_private.has_permission('view_audit'),
    'has_permission answers from the member''s granted codes');

select set_config('request.jwt.claims',
    '{"sub": "5e550000-0000-4000-8000-000000000001", "role": "authenticated"}', true);
select is((app_private.require_permission('view_audit')).is_owner, true,
    'an administrator passes require_permission for a code it was never granted');
select ok(app_private.has_permission('perform_closing'), 'an administrator holds every code in policies');

select set_config('request.jwt.claims',
    '{"sub": "5e550000-0000-4000-8000-000000000004", "role": "authenticated"}', true);
select throws_ok($$select app_private.require_permission('view_products')$$, 'P0001', 'ERR_USER_BLOCKED',
    'require_permission checks the member before the code');
select ok(not app_private.has_permission('view_products'),
    'a blocked member holds no code in policies, even one it was granted');

-- The snapshot follows the configuration row: the pre-login gate and the session gate agree.
update app_config set maintenance_enabled = false where id = 1;
select tap.sign_in('5e550000-0000-4000-8000-000000000002');
select is(get_session_context() -> 'maintenance', '{"enabled": false, "message": "Voltamos as 14h"}'::jsonb,
    'the maintenance object mirrors app_config');

reset role;
update profiles set photo_path = organization_id::text || '/profiles/marcos.jpg'
where auth_user_id = '5e550000-0000-4000-8000-000000000002';
select tap.sign_in('5e550000-0000-4000-8000-000000000002');
select is(get_session_context() ->> 'photo_path',
    (select organization_id::text || '/profiles/marcos.jpg' from profiles
     where auth_user_id = '5e550000-0000-4000-8000-000000000002'),
    'the snapshot carries the member''s photo path');

select * from finish();
rollback;
