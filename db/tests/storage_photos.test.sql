-- The photos bucket belongs to organizations: a member writes and removes under its own
-- organization's folder and under the shared products/ folder, and never under another's.
begin;
set local search_path = tap, public;
select plan(16);

-- Objects as the signed-in caller would store them (the server writes owner from the token).
create function pg_temp.store(p_name text) returns void language sql as $$
    insert into storage.objects (bucket_id, name, owner, version)
    values ('photos', p_name, auth.uid(), gen_random_uuid()::text);
$$;

insert into auth.users (id, email) values
    ('22a00000-0000-4000-8000-00000000000a', 'ana@photos.test'),
    ('22a00000-0000-4000-8000-0000000000ca', 'carla@photos.test'),
    ('22a00000-0000-4000-8000-00000000000b', 'bruno@photos.test'),
    ('22a00000-0000-4000-8000-0000000000ff', 'sem-perfil@photos.test');

select tap.sign_in('22a00000-0000-4000-8000-00000000000a');
select create_own_organization('Loja A', 'Ana');
select tap.sign_in('22a00000-0000-4000-8000-00000000000b');
select create_own_organization('Loja B', 'Bruno');
reset role;
insert into organization_invitations (organization_id, email, name)
select id, 'carla@photos.test', 'Carla' from organizations where name = 'Loja A';
select tap.sign_in('22a00000-0000-4000-8000-0000000000ca');
select accept_invitation();
reset role;

select id as org_a from organizations where name = 'Loja A' \gset
select id as org_b from organizations where name = 'Loja B' \gset

-- Bruno's pictures in Loja B, and a product image of his.
select tap.sign_in('22a00000-0000-4000-8000-00000000000b');
select pg_temp.store(:'org_b' || '/customers/b.jpg');
select pg_temp.store('products/bruno.jpg');

-- Ana, of Loja A.
select tap.sign_in('22a00000-0000-4000-8000-00000000000a');
select lives_ok(format($$select pg_temp.store(%L)$$, :'org_a' || '/customers/a.jpg'),
    'a member stores a picture under its own organization''s folder');
select lives_ok($$select pg_temp.store('products/ana.jpg')$$,
    'a member stores a product image under products/');
select throws_ok(format($$select pg_temp.store(%L)$$, :'org_b' || '/customers/intrusa.jpg'),
    '42501', null, 'a member cannot store under another organization''s folder');
select throws_ok($$select pg_temp.store('customers/sem-organizacao.jpg')$$,
    '42501', null, 'a path without an organization folder is refused');
select throws_ok(format($$insert into storage.objects (bucket_id, name, owner, version)
                          values ('photos', %L, '22a00000-0000-4000-8000-00000000000b', 'v')$$,
                        :'org_a' || '/customers/forjada.jpg'),
    '42501', null, 'a member cannot store an object in someone else''s name');

with changed as (
    update storage.objects set version = 'tomada' where name = :'org_b' || '/customers/b.jpg' returning 1)
select is(count(*)::int, 0, 'a member cannot replace another organization''s picture') from changed;
with removed as (
    delete from storage.objects where name = :'org_b' || '/customers/b.jpg' returning 1)
select is(count(*)::int, 0, 'a member cannot remove another organization''s picture') from removed;
with removed as (delete from storage.objects where name = 'products/bruno.jpg' returning 1)
select is(count(*)::int, 0, 'a member cannot remove a product image someone else stored') from removed;
select is((select count(*)::int from storage.objects where name like :'org_b' || '/%'), 0,
    'another organization''s folder is unreadable to a member');
select throws_ok(format($$update storage.objects set name = %L where name = %L$$,
                        :'org_b' || '/customers/movida.jpg', :'org_a' || '/customers/a.jpg'),
    '42501', null, 'a member cannot move its picture into another organization''s folder');

-- Carla, another member of Loja A, acts on the organization's pictures whoever stored them.
select tap.sign_in('22a00000-0000-4000-8000-0000000000ca');
with changed as (
    update storage.objects set version = 'nova', owner = auth.uid()
    where name = :'org_a' || '/customers/a.jpg' returning 1)
select is(count(*)::int, 1, 'a member replaces a picture of its organization another member stored')
from changed;
with changed as (update storage.objects set version = 'nova' where name = 'products/ana.jpg' returning 1)
select is(count(*)::int, 0, 'a product image is replaced only by whoever stored it') from changed;
with removed as (delete from storage.objects where name = :'org_a' || '/customers/a.jpg' returning 1)
select is(count(*)::int, 1, 'a member removes a picture of its own organization') from removed;

select tap.sign_in('22a00000-0000-4000-8000-00000000000a');
with removed as (delete from storage.objects where name = 'products/ana.jpg' returning 1)
select is(count(*)::int, 1, 'a member removes a product image it stored') from removed;

-- An account without a profile, or a blocked member, writes nothing, not even product images.
select tap.sign_in('22a00000-0000-4000-8000-0000000000ff');
select throws_ok($$select pg_temp.store('products/sem-perfil.jpg')$$,
    '42501', null, 'an account without a profile cannot store even under products/');
reset role;
update profiles set status = 'blocked' where auth_user_id = '22a00000-0000-4000-8000-0000000000ca';
select tap.sign_in('22a00000-0000-4000-8000-0000000000ca');
select throws_ok(format($$select pg_temp.store(%L)$$, :'org_a' || '/customers/bloqueada.jpg'),
    '42501', null, 'a blocked member cannot store under its organization''s folder');

select * from finish();
rollback;
