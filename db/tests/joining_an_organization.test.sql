-- How a signed-in account becomes a member: by accepting the invitation of its e-mail, or by
-- creating its own organization during onboarding.
begin;
set local search_path = tap, public;
select plan(21);

insert into auth.users (id, email) values
    ('101e0000-0000-4000-8000-000000000001', 'dono@joining.test'),
    ('101e0000-0000-4000-8000-000000000002', 'vendedora@joining.test'),
    ('101e0000-0000-4000-8000-000000000003', 'gerente@joining.test'),
    ('101e0000-0000-4000-8000-000000000004', 'novo@joining.test'),
    ('101e0000-0000-4000-8000-000000000005', 'cancelado@joining.test'),
    ('101e0000-0000-4000-8000-000000000006', 'fundadora@joining.test');

select tap.sign_in('101e0000-0000-4000-8000-000000000001');
select create_own_organization('Armarinho Dois Irmaos', 'Jonas');
reset role;
select id as org from organizations where name = 'Armarinho Dois Irmaos' \gset
select id as owner_profile from profiles where auth_user_id = '101e0000-0000-4000-8000-000000000001' \gset

insert into organization_invitations (organization_id, email, name, is_admin, permission_codes, invited_by, status)
values (:'org', 'vendedora@joining.test', 'Vera', false, array['register_sales', 'view_products'], :'owner_profile', 'pending'),
       (:'org', 'gerente@joining.test', 'Gil', true, '{}', :'owner_profile', 'pending'),
       (:'org', 'cancelado@joining.test', 'Ciro', false, '{}', :'owner_profile', 'canceled');

-- Accepting an invitation.
select tap.sign_in('101e0000-0000-4000-8000-000000000002');
select lives_ok('select accept_invitation()', 'an invited e-mail joins with accept_invitation');
select is(get_session_context() - 'profile_id' - 'usage' - 'maintenance',
    jsonb_build_object('name', 'Vera', 'email', 'vendedora@joining.test', 'photo_path', null,
                       'is_admin', false, 'is_owner', false,
                       'organization', jsonb_build_object('id', :'org', 'name', 'Armarinho Dois Irmaos'),
                       'permissions', jsonb_build_array('register_sales', 'view_products')),
    'the new member has the invited name, organization and codes in its session');
select throws_ok('select accept_invitation()', 'P0001', 'ERR_ALREADY_MEMBER',
    'accepting again is refused with ERR_ALREADY_MEMBER');

select tap.sign_in('101e0000-0000-4000-8000-000000000003');
select accept_invitation();
select is(get_session_context() -> 'is_admin', 'true'::jsonb,
    'an invitation as administrator makes an administrator');
reset role;
select is((select count(*)::int from user_permissions up join profiles p on p.id = up.profile_id
           where p.auth_user_id = '101e0000-0000-4000-8000-000000000003'), 0,
    'an administrator gets no code rows: the flag grants everything');
select results_eq(
    $$select email, status, auth_user_id, accepted_at is not null from organization_invitations
      where organization_id = '$$ || :'org' || $$' order by email$$,
    $$values ('cancelado@joining.test', 'canceled', null::uuid, false),
             ('gerente@joining.test', 'accepted', '101e0000-0000-4000-8000-000000000003'::uuid, true),
             ('vendedora@joining.test', 'accepted', '101e0000-0000-4000-8000-000000000002'::uuid, true)$$,
    'accepted invitations stop being pending and record the account; the canceled one is untouched');
select results_eq(
    $$select a.action, a.entity, p.name from audit_logs a join profiles p on p.id = a.entity_id
      where a.organization_id = '$$ || :'org' || $$' order by p.name$$,
    $$values ('member_join', 'profiles', 'Gil'), ('member_join', 'profiles', 'Vera')$$,
    'each join is recorded in the organization''s audit trail');

select tap.sign_in('101e0000-0000-4000-8000-000000000004');
select throws_ok('select accept_invitation()', 'P0001', 'ERR_NO_INVITATION',
    'a new account without invitation gets ERR_NO_INVITATION');
select tap.sign_in('101e0000-0000-4000-8000-000000000005');
select throws_ok('select accept_invitation()', 'P0001', 'ERR_NO_INVITATION',
    'a canceled invitation cannot be accepted');
select set_config('request.jwt.claims', '', true);
select throws_ok('select accept_invitation()', 'P0001', 'ERR_UNAUTHENTICATED',
    'accepting needs a signed-in user');

-- Creating an own organization.
select tap.sign_in('101e0000-0000-4000-8000-000000000006');
select throws_ok($$select create_own_organization('   ', 'Fernanda')$$, 'P0001', 'ERR_NAME_REQUIRED',
    'a blank organization name is ERR_NAME_REQUIRED');
select throws_ok($$select create_own_organization('Bazar', null)$$, 'P0001', 'ERR_NAME_REQUIRED',
    'a missing owner name is ERR_NAME_REQUIRED');
select throws_ok($$select create_own_organization('B', 'Fernanda')$$, 'P0001', 'ERR_INVALID_NAME',
    'a one-letter organization name is ERR_INVALID_NAME');
select throws_ok($$select create_own_organization('Bazar', repeat('x', 121))$$, 'P0001', 'ERR_INVALID_NAME',
    'an owner name over 120 characters is ERR_INVALID_NAME');

select lives_ok($$select create_own_organization('  Bazar da Fernanda ', ' Fernanda ')$$,
    'a new account creates its own organization');
select is(get_session_context() - 'profile_id' - 'organization' - 'permissions' - 'maintenance',
    '{"name": "Fernanda", "email": "fundadora@joining.test", "photo_path": null,
      "is_admin": true, "is_owner": true, "usage": {"users": 1}}'::jsonb,
    'its creator is the organization''s only member, administrator and principal administrator');
select is(get_session_context() -> 'organization' ->> 'name', 'Bazar da Fernanda',
    'the organization name is stored trimmed');

-- Onboarding repeats the call after a failed password step: nothing fails, nothing doubles.
select lives_ok($$select create_own_organization('Bazar da Fernanda', 'Fernanda')$$,
    'the owner repeating the call succeeds');
select lives_ok($$select create_own_organization('Outro Nome', 'Outra')$$,
    'a repeat with other names succeeds as well');
reset role;
select results_eq(
    $$select o.name, p.name, (select count(*)::int from profiles m where m.organization_id = o.id)
      from organizations o join profiles p on p.id = o.owner_user_id
      where p.auth_user_id = '101e0000-0000-4000-8000-000000000006'$$,
    $$values ('Bazar da Fernanda', 'Fernanda', 1)$$,
    'after three calls there is still one organization, unchanged, with one member');

select tap.sign_in('101e0000-0000-4000-8000-000000000002');
select throws_ok($$select create_own_organization('Loja da Vera', 'Vera')$$, 'P0001', 'ERR_ALREADY_MEMBER',
    'a member who does not own its organization cannot create another');

select * from finish();
rollback;
