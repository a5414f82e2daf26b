-- The request helpers read the claims the server sets for each request's transaction.
begin;
set local search_path = tap, public;
select plan(6);

select is(auth.uid(), null, 'without claims there is no user');

select set_config('request.jwt.claims',
    '{"sub":"5f1c6f7e-9a43-4d6e-b2a1-0c3d4e5f6a7b","role":"authenticated","email":"ana@loja.com.br"}', true);
select is(auth.uid(), '5f1c6f7e-9a43-4d6e-b2a1-0c3d4e5f6a7b'::uuid, 'auth.uid() is the subject of the token');
select is(auth.role(), 'authenticated', 'auth.role() is the role of the token');
select is(auth.email(), 'ana@loja.com.br', 'auth.email() is the e-mail of the token');
select is(auth.jwt() ->> 'role', 'authenticated', 'auth.jwt() holds every claim');

set local role anon;
select is(current_user::text, 'anon', 'the server can take the anonymous role');

select * from finish();
rollback;
