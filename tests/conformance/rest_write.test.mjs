// Writing tables through the official client: insert, upsert, update and delete, what each
// returns, and how failures and single-row requests are answered.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { client, sql, reloadSchema, unique } from './support.mjs';

const u = unique('wr');
const products = `${u}_products`;
const sales = `${u}_sales`;
const db = client();

before(async () => {
  sql(`
    create table ${products} (id uuid primary key default gen_random_uuid(), code text unique not null,
                              name text not null, price numeric(14,2) not null default 0, tags text[],
                              extra jsonb, active boolean not null default true,
                              created_at timestamptz not null default now(), sold_on date);
    create table ${sales} (id serial primary key, product_id uuid not null references ${products}(id),
                           qty numeric(14,3) not null);
  `);
  for (const t of [products, sales]) {
    sql(`alter table ${t} enable row level security;
         create policy ${t}_all_read on ${t} for select to anon using (true);
         create policy ${t}_all_insert on ${t} for insert to anon with check (true);
         create policy ${t}_all_update on ${t} for update to anon using (true);
         create policy ${t}_all_delete on ${t} for delete to anon using (true);
         grant select, insert, update, delete on ${t} to anon, authenticated;`);
  }
  sql(`grant usage on sequence ${sales}_id_seq to anon, authenticated`);
  await reloadSchema();
});

const rows = (where = 'true') =>
  JSON.parse(sql(`select coalesce(json_agg(p order by code), '[]') from (select code, name, price::text, active
                  from ${products} where ${where}) p`));

test('insert of one object answers 201 with no body; PostgreSQL reads every value by its type', async () => {
  const { data, error, status } = await db.from(products).insert({
    code: 'A1', name: 'Arroz', price: '12.30', tags: ['grão', 'a,b'], extra: { kg: 5, nested: [1, null] },
    sold_on: '2026-02-28',
  });
  assert.equal(error, null);
  assert.equal(status, 201);
  assert.equal(data, null);
  const stored = JSON.parse(sql(`select row_to_json(p) from (select price, tags, extra, active, sold_on from ${products}
                                 where code = 'A1') p`));
  assert.deepEqual(stored, { price: 12.3, tags: ['grão', 'a,b'], extra: { kg: 5, nested: [1, null] }, active: true,
                             sold_on: '2026-02-28' });
});

test('insert of an array returns the rows asked for, keys missing in some objects become null', async () => {
  const { data, error, status } = await db
    .from(products)
    .insert([{ code: 'B1', name: 'Feijão', price: 8 }, { code: 'B2', name: 'Sal', tags: ['x'] }])
    .select('code, price, tags');
  assert.equal(status, 400);
  assert.equal(error.code, '23502'); // price is NOT NULL and B2 carried none: null, not the default
  assert.equal(data, null);
  assert.deepEqual(rows("code like 'B%'"), []);

  const ok = await db
    .from(products)
    .insert([{ code: 'B1', name: 'Feijão', price: 8 }, { code: 'B2', name: 'Sal', price: 1, tags: ['x'] }])
    .select('code, price, tags');
  assert.equal(ok.error, null);
  assert.deepEqual(ok.data, [{ code: 'B1', price: 8, tags: null }, { code: 'B2', price: 1, tags: ['x'] }]);
});

test('with defaultToNull false absent keys take the column default', async () => {
  const { data, error } = await db
    .from(products)
    .insert([{ code: 'C1', name: 'Óleo' }, { code: 'C2', name: 'Café', price: 20, active: false }], { defaultToNull: false })
    .select('code, price, active');
  assert.equal(error, null);
  assert.deepEqual(data.sort((a, b) => a.code.localeCompare(b.code)), [
    { code: 'C1', price: 0, active: true },
    { code: 'C2', price: 20, active: false },
  ]);
});

test('upsert merges or ignores duplicates on the conflict target', async () => {
  const merged = await db
    .from(products)
    .upsert([{ code: 'A1', name: 'Arroz 5kg', price: 25 }, { code: 'D1', name: 'Milho', price: 3 }], { onConflict: 'code' })
    .select('code, name, price');
  assert.equal(merged.error, null);
  assert.equal(merged.status, 201);
  assert.deepEqual(merged.data, [{ code: 'A1', name: 'Arroz 5kg', price: 25 }, { code: 'D1', name: 'Milho', price: 3 }]);

  const ignored = await db
    .from(products)
    .upsert({ code: 'A1', name: 'ignored', price: 1 }, { onConflict: 'code', ignoreDuplicates: true })
    .select('code');
  assert.equal(ignored.error, null);
  assert.deepEqual(ignored.data, []);
  assert.deepEqual(rows("code = 'A1'"), [{ code: 'A1', name: 'Arroz 5kg', price: '25.00', active: true }]);
});

test('update and delete change the filtered rows and answer 204, or 200 with rows and counts', async () => {
  const quiet = await db.from(products).update({ active: false }).eq('code', 'D1');
  assert.equal(quiet.status, 204);
  assert.equal(quiet.error, null);

  const loud = await db
    .from(products)
    .update({ price: 9.99 }, { count: 'exact' })
    .in('code', ['B1', 'B2'])
    .select(`code, price, ${sales}(qty)`);
  assert.equal(loud.status, 200);
  assert.equal(loud.count, 2);
  assert.deepEqual(loud.data.map((r) => [r.code, r.price, r[sales]]).sort(), [['B1', 9.99, []], ['B2', 9.99, []]]);

  const removed = await db.from(products).delete().eq('code', 'D1').select('code, active');
  assert.equal(removed.status, 200);
  assert.deepEqual(removed.data, [{ code: 'D1', active: false }]);

  const gone = await db.from(products).delete().eq('code', 'nothing');
  assert.equal(gone.status, 204);
  assert.deepEqual(rows("code in ('D1', 'nothing')"), []);
});

test('a single-object change that would touch other than one row is rolled back', async () => {
  const many = await db.from(products).update({ name: 'everything' }).like('code', 'B%').select('code').single();
  assert.equal(many.status, 406);
  assert.equal(many.error.code, 'PGRST116');
  assert.equal(many.error.details, 'The result contains 2 rows');
  assert.deepEqual(rows("name = 'everything'"), []);

  const none = await db.from(products).delete().eq('code', 'nothing').select().single();
  assert.equal(none.status, 406);
  assert.equal(none.error.details, 'The result contains 0 rows');

  const one = await db.from(products).update({ name: 'Feijão preto' }).eq('code', 'B1').select('code, name').single();
  assert.equal(one.status, 200);
  assert.deepEqual(one.data, { code: 'B1', name: 'Feijão preto' });
});

test('embedded rows can be returned from an insert', async () => {
  const [{ id }] = JSON.parse(sql(`select json_agg(json_build_object('id', id)) from ${products} where code = 'A1'`));
  const { data, error } = await db
    .from(sales)
    .insert({ product_id: id, qty: 2.5 })
    .select(`qty, product:${products}(code, price)`)
    .single();
  assert.equal(error, null);
  assert.deepEqual(data, { qty: 2.5, product: { code: 'A1', price: 25 } });
});

test('failed writes answer with PostgreSQL and PostgREST codes', async () => {
  const cases = [
    [db.from(products).insert({ code: 'A1', name: 'dup' }), 409, '23505'],
    [db.from(sales).insert({ product_id: '00000000-0000-0000-0000-000000000000', qty: 1 }), 409, '23503'],
    [db.from(products).insert({ code: 'E1' }), 400, '23502'],
    [db.from(products).insert({ code: 'E2', name: 'x', price: 'abc' }), 400, '22P02'],
    [db.from(products).insert({ code: 'E3', name: 'x', nope: 1 }), 400, 'PGRST204'],
    [db.from(products).update({ nope: 1 }).eq('code', 'A1'), 400, 'PGRST204'],
    [db.from(products).upsert({ code: 'A1', name: 'x' }, { onConflict: 'nope' }), 400, '42703'],
  ];
  for (const [query, status, code] of cases) {
    const { error, status: actual } = await query;
    assert.equal(actual, status, code);
    assert.equal(error.code, code);
    assert.ok('details' in error && 'hint' in error && 'message' in error);
  }
});
