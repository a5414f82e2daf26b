-- A member's photo path must name an object inside its own organization's folder by the storage
-- service's name rules, so no spelling of the path can reach another organization's file.
begin;
set local search_path = tap, public;
select plan(9);

insert into auth.users (id, email) values ('24f00000-0000-4000-8000-000000000001', 'ines@paths.test');
select tap.sign_in('24f00000-0000-4000-8000-000000000001');
select create_own_organization('Loja Caminhos', 'Ines');
reset role;
select id as org from organizations where name = 'Loja Caminhos' \gset
select gen_random_uuid() as other \gset

create temporary table refused_path (label text, path text) on commit drop;
insert into refused_path values
    ('a parent segment into another organization', :'org' || '/../' || :'other' || '/x.png'),
    ('a current-directory segment', :'org' || '/./profiles/x.png'),
    ('an empty segment', :'org' || '//profiles/x.png'),
    ('a trailing slash', :'org' || '/profiles/'),
    ('a backslash', :'org' || '/..\' || :'other' || '\x.png'),
    ('a question mark', :'org' || '/profiles/x.png?v=1'),
    ('a hash', :'org' || '/profiles/x.png#a'),
    ('a percent escape', :'org' || '/%2e%2e/' || :'other' || '/x.png');
grant select on refused_path to authenticated;

select tap.sign_in('24f00000-0000-4000-8000-000000000001');
select throws_ok(format('select set_my_photo(%L)', path), 'P0001', 'ERR_INVALID_VALUES',
                 'set_my_photo refuses ' || label)
from refused_path order by label;

select set_my_photo(:'org' || '/profiles/ines.v2.png');
select is(get_session_context() ->> 'photo_path', :'org' || '/profiles/ines.v2.png',
    'a plain path in the own folder, dots inside a name included, is stored');

select * from finish();
rollback;
