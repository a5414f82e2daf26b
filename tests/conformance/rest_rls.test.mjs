// Row-level security decides what each caller sees and changes: users with tokens minted with
// the server's secret, the anonymous key and the service key.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { createHmac, randomUUID } from 'node:crypto';
import { client, env, anonKey, serviceKey, sql, reloadSchema, unique } from './support.mjs';

const u = unique('rls');
const notes = `${u}_notes`;
const alice = randomUUID();
const bob = randomUUID();

function base64url(text) {
  return Buffer.from(text).toString('base64url');
}

// An HS256 access token like the ones the server signs at sign-in.
function userToken(sub) {
  const header = base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
  const payload = base64url(
    JSON.stringify({ sub, role: 'authenticated', aud: 'authenticated', exp: Math.floor(Date.now() / 1000) + 600 }),
  );
  const signature = createHmac('sha256', env.VENDIMO_TEST_JWT_SECRET).update(`${header}.${payload}`).digest('base64url');
  return `${header}.${payload}.${signature}`;
}

function asUser(sub) {
  return client(anonKey, { global: { headers: { Authorization: `Bearer ${userToken(sub)}` } } });
}

const asAlice = asUser(alice);
const asBob = asUser(bob);
const anonymous = client(anonKey);
const service = client(serviceKey);

before(async () => {
  sql(`
    create table ${notes} (id serial primary key, owner uuid not null default auth.uid(), body text not null);
    alter table ${notes} enable row level security;
    create policy ${u}_read on ${notes} for select to authenticated using (owner = (select auth.uid()));
    create policy ${u}_insert on ${notes} for insert to authenticated with check (owner = (select auth.uid()));
    create policy ${u}_update on ${notes} for update to authenticated using (owner = (select auth.uid()));
    create policy ${u}_delete on ${notes} for delete to authenticated using (owner = (select auth.uid()));
    grant select, insert, update, delete on ${notes} to authenticated;
    grant usage on sequence ${notes}_id_seq to authenticated;
    revoke all on ${notes} from anon;
    insert into ${notes} (owner, body) values ('${alice}', 'alice 1'), ('${alice}', 'alice 2'), ('${bob}', 'bob 1');
    create function ${u}_mine() returns setof ${notes} language sql stable as $$ select * from ${notes} order by id $$;
  `);
  await reloadSchema();
});

const stored = () => sql(`select string_agg(owner::text || ':' || body, ',' order by id) from ${notes}`);

test('each user reads only their own rows, through tables and procedures', async () => {
  const mine = await asAlice.from(notes).select('body', { count: 'exact' }).order('id');
  assert.equal(mine.error, null);
  assert.equal(mine.count, 2);
  assert.deepEqual(mine.data, [{ body: 'alice 1' }, { body: 'alice 2' }]);

  const bobs = await asBob.rpc(`${u}_mine`).select('body');
  assert.deepEqual(bobs.data, [{ body: 'bob 1' }]);

  const all = await service.from(notes).select('body', { count: 'exact', head: true });
  assert.equal(all.count, 3);
});

test('a row another user owns is neither changed nor removed', async () => {
  const before = stored();
  const [aliceFirst] = JSON.parse(sql(`select json_agg(id order by id) from ${notes} where owner = '${alice}'`));

  const update = await asBob.from(notes).update({ body: 'hacked' }).eq('id', aliceFirst).select();
  assert.equal(update.error, null);
  assert.deepEqual(update.data, []);

  const remove = await asBob.from(notes).delete({ count: 'exact' }).eq('id', aliceFirst);
  assert.equal(remove.error, null);
  assert.equal(remove.count, 0);

  const single = await asBob.from(notes).update({ body: 'hacked' }).eq('id', aliceFirst).select().single();
  assert.equal(single.status, 406);

  const forged = await asBob.from(notes).insert({ owner: alice, body: 'forged' });
  assert.equal(forged.status, 403);
  assert.equal(forged.error.code, '42501');

  assert.equal(stored(), before);
});

test('a user writes rows as themselves', async () => {
  const { data, error } = await asBob.from(notes).insert({ body: 'bob 2' }).select('owner, body').single();
  assert.equal(error, null);
  assert.deepEqual(data, { owner: bob, body: 'bob 2' });
});

test('the anonymous key reaches nothing it was not granted', async () => {
  const { error, status } = await anonymous.from(notes).select('*');
  assert.equal(status, 401);
  assert.equal(error.code, '42501');
});
