-- What a member changes about itself through procedures, and the two renames the client writes
-- straight to the tables (a member's name, the organization's name), which must raise when
-- refused instead of silently updating nothing.
begin;
set local search_path = tap, public;
select plan(19);

insert into auth.users (id, email) values
    ('0e4e0000-0000-4000-8000-000000000001', 'lia@profile.test'),
    ('0e4e0000-0000-4000-8000-000000000002', 'tom@profile.test'),
    ('0e4e0000-0000-4000-8000-000000000003', 'rh@profile.test');
select tap.sign_in('0e4e0000-0000-4000-8000-000000000001');
select create_own_organization('Papelaria Lia', 'Lia');
reset role;
insert into organization_invitations (organization_id, email, name, permission_codes)
select id, v.email, v.name, v.codes
from organizations,
     (values ('tom@profile.test', 'Tom', array['view_products']),
             ('rh@profile.test', 'Rute', array['manage_users'])) as v (email, name, codes)
where organizations.name = 'Papelaria Lia';
select tap.sign_in('0e4e0000-0000-4000-8000-000000000002');
select accept_invitation();
select tap.sign_in('0e4e0000-0000-4000-8000-000000000003');
select accept_invitation();
reset role;
select id as org from organizations where name = 'Papelaria Lia' \gset
select id as lia from profiles where auth_user_id = '0e4e0000-0000-4000-8000-000000000001' \gset
select id as tom from profiles where auth_user_id = '0e4e0000-0000-4000-8000-000000000002' \gset

-- Own profile through procedures.
select tap.sign_in('0e4e0000-0000-4000-8000-000000000002');
select set_my_name('  Tomas Souza ');
select is(get_session_context() ->> 'name', 'Tomas Souza', 'set_my_name stores the trimmed name');
select throws_ok($$select set_my_name('  ')$$, 'P0001', 'ERR_NAME_REQUIRED', 'a blank name is ERR_NAME_REQUIRED');
select throws_ok($$select set_my_name('T')$$, 'P0001', 'ERR_INVALID_NAME', 'a one-letter name is ERR_INVALID_NAME');

select set_my_photo(:'org' || '/profiles/tom.jpg');
select is(get_session_context() ->> 'photo_path', :'org' || '/profiles/tom.jpg',
    'set_my_photo stores a path in the organization''s folder');
select set_my_photo(null);
select is(get_session_context() -> 'photo_path', 'null'::jsonb, 'set_my_photo with null removes the photo');
select throws_ok($$select set_my_photo('profiles/tom.jpg')$$, 'P0001', 'ERR_INVALID_VALUES',
    'a path outside any organization folder is refused');

select is((select onboarding_done from profiles where id = :'tom'), false, 'the guided tour starts undone');
select set_my_onboarding_done();
select set_my_onboarding_done();
select is((select onboarding_done from profiles where id = :'tom'), true,
    'set_my_onboarding_done marks it done, and repeating it is harmless');
select is((select onboarding_done from profiles where id = :'lia'), false,
    'it marks only the caller');

-- Direct rename of members.
with changed as (update profiles set name = ' Tomas ' where id = :'tom' returning name)
select is(name, 'Tomas', 'a member renames itself directly, trimmed') from changed;
select throws_ok(format($$update profiles set name = 'Lia Renomeada' where id = %L$$, :'lia'),
    'P0001', 'ERR_PERMISSION_DENIED', 'a member without manage_users cannot rename another member');
select throws_ok(format($$update profiles set name = 'X' where id = %L$$, :'tom'),
    'P0001', 'ERR_INVALID_NAME', 'a one-letter name is refused on the direct path too');

select tap.sign_in('0e4e0000-0000-4000-8000-000000000003');
with changed as (update profiles set name = 'Tomas Souza' where id = :'tom' returning name)
select is(name, 'Tomas Souza', 'a member with manage_users renames another member') from changed;

select tap.sign_in('0e4e0000-0000-4000-8000-000000000001');
with changed as (update profiles set name = 'Rute Lima' where name = 'Rute' returning name)
select is(name, 'Rute Lima', 'an administrator renames a member') from changed;

reset role;
update profiles set deleted_at = now() where name = 'Rute Lima';
select tap.sign_in('0e4e0000-0000-4000-8000-000000000001');
with changed as (update profiles set name = 'Fantasma' where name = 'Rute Lima' returning 1)
select is(count(*)::int, 0, 'a removed member is no longer renamed') from changed;

-- Direct rename of the organization: administrators only.
with changed as (update organizations set name = '  Papelaria Lia & Cia ' where id = :'org' returning name)
select is(name, 'Papelaria Lia & Cia', 'an administrator renames the organization, trimmed') from changed;
select throws_ok(format($$update organizations set name = 'P' where id = %L$$, :'org'),
    'P0001', 'ERR_INVALID_NAME', 'a one-letter organization name is refused');

select tap.sign_in('0e4e0000-0000-4000-8000-000000000002');
select throws_ok(format($$update organizations set name = 'Tomada' where id = %L$$, :'org'),
    'P0001', 'ERR_PERMISSION_DENIED', 'a member who is not an administrator cannot rename the organization');

reset role;
select results_eq(format($$select o.name, p.name from organizations o, profiles p
                          where o.id = %L and p.id = %L$$, :'org', :'lia'),
    $$values ('Papelaria Lia & Cia', 'Lia')$$,
    'refused renames left no trace');

select * from finish();
rollback;
