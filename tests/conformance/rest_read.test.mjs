// Reading tables through the official client: select lists, embedded rows, filters, order,
// ranges, counts, single rows and the errors of each.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { client, sql, reloadSchema, unique } from './support.mjs';

const u = unique('rd');
const customers = `${u}_customers`;
const orders = `${u}_orders`;
const items = `${u}_items`;
const db = client();

before(async () => {
  sql(`
    create table ${customers} (id int primary key, name text not null, city text, tags text[], score numeric(10,2),
                               active boolean, born date);
    create table ${orders} (id int primary key,
                            customer_id int constraint ${u}_buyer references ${customers}(id),
                            seller_id int constraint ${u}_seller references ${customers}(id),
                            total numeric(14,2), note text);
    create table ${items} (id int primary key, order_id int not null references ${orders}(id), product text,
                           qty numeric(14,3));
    insert into ${customers} values
      (1, 'Ana', 'Recife', '{a,b}', 10.5, true, '1990-05-01'),
      (2, 'Bruno', null, '{b}', null, false, null),
      (3, 'Carla, "C" (3)', 'Natal', null, 7, null, '2000-01-31'),
      (4, 'Davi', 'Recife', '{}', 99.99, true, null);
    insert into ${orders} values (10, 1, 2, 50.00, 'first'), (11, 1, 3, 20.25, null), (12, 2, null, 5, 'x,y');
    insert into ${items} values (100, 10, 'pão', 2), (101, 10, 'café', 1.5), (102, 11, 'leite', 3), (103, 10, 'açúcar', 1);
  `);
  for (const t of [customers, orders, items]) {
    sql(`alter table ${t} enable row level security;
         create policy ${t}_read on ${t} for select to anon, authenticated using (true);
         grant select on ${t} to anon, authenticated;`);
  }
  await reloadSchema();
});

test('select lists pick, rename and cast columns; numbers stay numbers', async () => {
  const { data, error } = await db.from(customers).select('id, nome:name, score, born, label:score::text').eq('id', 1);
  assert.equal(error, null);
  assert.deepEqual(data, [{ id: 1, nome: 'Ana', score: 10.5, born: '1990-05-01', label: '10.50' }]);
});

test('many-to-one embeds come as an object or null, picked by constraint or column', async () => {
  const { data, error } = await db
    .from(orders)
    .select(`id, buyer:${customers}!${u}_buyer(name), seller:${customers}!seller_id(name, city)`)
    .order('id');
  assert.equal(error, null);
  assert.deepEqual(data, [
    { id: 10, buyer: { name: 'Ana' }, seller: { name: 'Bruno', city: null } },
    { id: 11, buyer: { name: 'Ana' }, seller: { name: 'Carla, "C" (3)', city: 'Natal' } },
    { id: 12, buyer: { name: 'Bruno' }, seller: null },
  ]);
});

test('one-to-many embeds come as arrays in key order, nested, ordered and limited on request', async () => {
  const { data, error } = await db
    .from(customers)
    .select(`id, ${orders}!customer_id(id, ${items}(product))`)
    .in('id', [1, 4])
    .order('id');
  assert.equal(error, null);
  assert.deepEqual(data, [
    { id: 1, [orders]: [{ id: 10, [items]: [{ product: 'pão' }, { product: 'café' }, { product: 'açúcar' }] },
                        { id: 11, [items]: [{ product: 'leite' }] }] },
    { id: 4, [orders]: [] },
  ]);

  const ordered = await db
    .from(orders)
    .select(`id, ${items}(product, qty)`)
    .eq('id', 10)
    .order('qty', { referencedTable: items, ascending: false })
    .limit(2, { referencedTable: items });
  assert.equal(ordered.error, null);
  assert.deepEqual(ordered.data, [{ id: 10, [items]: [{ product: 'pão', qty: 2 }, { product: 'café', qty: 1.5 }] }]);
});

test('filters on embedded rows narrow the embedding, or the parents with !inner', async () => {
  const loose = await db.from(orders).select(`id, ${items}(product)`).eq(`${items}.product`, 'leite').order('id');
  assert.equal(loose.error, null);
  assert.deepEqual(loose.data, [
    { id: 10, [items]: [] },
    { id: 11, [items]: [{ product: 'leite' }] },
    { id: 12, [items]: [] },
  ]);

  const inner = await db
    .from(orders)
    .select(`id, ${items}!inner(product)`, { count: 'exact' })
    .or('product.eq.pão,product.eq.leite', { referencedTable: items })
    .order('id');
  assert.equal(inner.error, null);
  assert.equal(inner.count, 2);
  assert.deepEqual(inner.data, [
    { id: 10, [items]: [{ product: 'pão' }] },
    { id: 11, [items]: [{ product: 'leite' }] },
  ]);

  const toOne = await db.from(orders).select(`id, buyer:${customers}!${u}_buyer(name)`).eq('buyer.name', 'Bruno').order('id');
  assert.equal(toOne.error, null);
  assert.deepEqual(toOne.data.map((o) => o.buyer), [null, null, { name: 'Bruno' }]);
});

test('an embedding without a relation or with several is refused like PostgREST', async () => {
  const ambiguous = await db.from(customers).select(`id, ${orders}(id)`);
  assert.equal(ambiguous.status, 300);
  assert.equal(ambiguous.error.code, 'PGRST201');
  assert.equal(ambiguous.error.details.length, 2);
  assert.deepEqual(ambiguous.error.details.map((d) => d.cardinality), ['one-to-many', 'one-to-many']);
  assert.match(ambiguous.error.hint, new RegExp(`'${orders}!${u}_buyer'`));

  const none = await db.from(items).select(`id, ${customers}(id)`);
  assert.equal(none.status, 400);
  assert.equal(none.error.code, 'PGRST200');
  assert.equal(none.error.message, `Could not find a relationship between '${items}' and '${customers}' in the schema cache`);
});

test('filters select the rows PostgreSQL would', async () => {
  const cases = [
    [(q) => q.eq('name', 'Ana'), [1]],
    [(q) => q.neq('city', 'Recife'), [3]],
    [(q) => q.gt('score', 10), [1, 4]],
    [(q) => q.gte('score', 10.5), [1, 4]],
    [(q) => q.lt('score', 10.5), [3]],
    [(q) => q.lte('born', '2000-01-31'), [1, 3]],
    [(q) => q.like('name', '%a%'), [1, 3, 4]],
    [(q) => q.ilike('name', '%AN%'), [1]],
    [(q) => q.filter('name', 'ilike', '*RL*'), [3]],
    [(q) => q.is('city', null), [2]],
    [(q) => q.is('active', true), [1, 4]],
    [(q) => q.not('active', 'is', true), [2, 3]],
    [(q) => q.in('name', ['Ana', 'Carla, "C" (3)', 'nobody']), [1, 3]],
    [(q) => q.not('id', 'in', '(1,2)'), [3, 4]],
    [(q) => q.or('city.eq.Natal,and(active.is.true,score.gt.50)'), [3, 4]],
    [(q) => q.or('name.eq."Carla, \\"C\\" (3)",id.eq.2'), [2, 3]],
    [(q) => q.or('and(city.eq.Recife,not.or(id.eq.1,id.eq.3))'), [4]],
    [(q) => q.contains('tags', ['b']), [1, 2]],
    [(q) => q.containedBy('tags', ['a', 'b']), [1, 2, 4]],
    [(q) => q.overlaps('tags', ['a', 'z']), [1]],
    [(q) => q.filter('city', 'isdistinct', 'Recife'), [2, 3]],
    [(q) => q.match({ city: 'Recife', active: true }), [1, 4]],
  ];
  for (const [apply, ids] of cases) {
    const { data, error } = await apply(db.from(customers).select('id')).order('id');
    assert.equal(error, null, apply.toString());
    assert.deepEqual(data.map((r) => r.id), ids, apply.toString());
  }
});

test('order, range and exact counts page through the rows', async () => {
  const { data, count, error } = await db
    .from(customers)
    .select('id', { count: 'exact' })
    .order('city', { ascending: false, nullsFirst: true })
    .order('id')
    .range(1, 2);
  assert.equal(error, null);
  assert.equal(count, 4);
  assert.deepEqual(data.map((r) => r.id), [1, 4]);

  const head = await db.from(customers).select('*', { count: 'exact', head: true }).eq('city', 'Recife');
  assert.equal(head.error, null);
  assert.equal(head.count, 2);
  assert.equal(head.data, null);

  const empty = await db.from(customers).select('id', { count: 'exact' }).eq('id', 999);
  assert.deepEqual(empty.data, []);
  assert.equal(empty.count, 0);
});

test('single and maybeSingle answer one object or the PostgREST error', async () => {
  const one = await db.from(customers).select('name').eq('id', 2).single();
  assert.deepEqual(one.data, { name: 'Bruno' });

  const none = await db.from(customers).select('name').eq('id', 999).single();
  assert.equal(none.status, 406);
  assert.equal(none.error.code, 'PGRST116');
  assert.equal(none.error.details, 'The result contains 0 rows');

  const many = await db.from(customers).select('name').single();
  assert.equal(many.error.details, 'The result contains 4 rows');

  const maybe = await db.from(customers).select('name').eq('id', 999).maybeSingle();
  assert.equal(maybe.error, null);
  assert.equal(maybe.data, null);
});

test('unknown names answer with PostgREST codes, never a server error', async () => {
  const cases = [
    [db.from(`${u}_nope`).select('*'), 404, 'PGRST205', `Could not find the table 'public.${u}_nope' in the schema cache`],
    [db.from(customers).select('id, nope'), 400, '42703', `column ${customers}.nope does not exist`],
    [db.from(customers).select('id').eq('nope', 1), 400, '42703', `column ${customers}.nope does not exist`],
    [db.from(customers).select('id').order('nope'), 400, '42703', `column ${customers}.nope does not exist`],
    [db.from(customers).select('id,'), 400, 'PGRST100', undefined],
    [db.from(customers).select('id').filter('id', 'zz', 1), 400, 'PGRST100', undefined],
    [db.schema('auth').from(customers).select('id'), 406, 'PGRST106', 'Invalid schema: auth'],
  ];
  for (const [query, status, code, message] of cases) {
    const { error, status: actual } = await query;
    assert.equal(actual, status, code);
    assert.equal(error.code, code);
    if (message) assert.equal(error.message, message);
  }
});
