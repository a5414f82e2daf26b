// Calling procedures through the official client: named arguments, every result shape, filters
// on returned sets and the errors the program maps.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { client, sql, reloadSchema, unique } from './support.mjs';

const u = unique('fn');
const db = client();

before(async () => {
  sql(`
    create table ${u}_stock (id int primary key, product text unique, qty numeric(14,3));
    alter table ${u}_stock enable row level security;
    create policy ${u}_stock_read on ${u}_stock for select to anon using (true);
    insert into ${u}_stock values (1, 'pão', 10), (2, 'café', 0), (3, 'leite', 4.5);
    create function ${u}_total(p_a numeric, p_b numeric default 1) returns numeric language sql as $$ select p_a * p_b $$;
    create function ${u}_label(p_id int) returns text language sql stable as $$
      select product from ${u}_stock where id = p_id $$;
    create function ${u}_summary(p_ids int[]) returns jsonb language sql stable as $$
      select jsonb_build_object('count', count(*), 'qty', sum(qty)) from ${u}_stock where id = any(p_ids) $$;
    create function ${u}_list(p_min numeric default 0) returns setof ${u}_stock language sql stable as $$
      select * from ${u}_stock where qty >= p_min order by id $$;
    create function ${u}_names() returns table(name text, qty numeric) language sql stable as $$
      select product, qty from ${u}_stock order by id $$;
    create function ${u}_touch(p_id int) returns void language plpgsql security definer set search_path = '' as $$
      begin
        if p_id is null then raise exception 'ERR_INVALID_VALUES'; end if;
        update public.${u}_stock set qty = qty + 1 where id = p_id;
      end $$;
    create function ${u}_clone(p_product text) returns int language sql security definer set search_path = '' as $$
      insert into public.${u}_stock values (100, p_product, 0) returning id $$;
  `);
  await reloadSchema();
});

test('procedures take named arguments, defaults fill the rest, results keep their JSON type', async () => {
  const cases = [
    [db.rpc(`${u}_total`, { p_a: 2.5, p_b: 4 }), 10],
    [db.rpc(`${u}_total`, { p_a: '1.10' }), 1.1],
    [db.rpc(`${u}_label`, { p_id: 2 }), 'café'],
    [db.rpc(`${u}_label`, { p_id: 99 }), null],
    [db.rpc(`${u}_summary`, { p_ids: [1, 3] }), { count: 2, qty: 14.5 }],
    [db.rpc(`${u}_summary`, { p_ids: [1, 3] }, { get: true }), { count: 2, qty: 14.5 }],
    [db.rpc(`${u}_names`), [{ name: 'pão', qty: 10 }, { name: 'café', qty: 0 }, { name: 'leite', qty: 4.5 }]],
  ];
  for (const [call, expected] of cases) {
    const { data, error, status } = await call;
    assert.equal(error, null);
    assert.equal(status, 200);
    assert.deepEqual(data, expected);
  }
});

test('a returned set takes select, filters, order, range and counts', async () => {
  const { data, count, error } = await db
    .rpc(`${u}_list`, { p_min: 1 }, { count: 'exact' })
    .select('product')
    .gt('qty', 4)
    .order('qty', { ascending: true })
    .range(0, 0);
  assert.equal(error, null);
  assert.equal(count, 2);
  assert.deepEqual(data, [{ product: 'leite' }]);

  const head = await db.rpc(`${u}_list`, {}, { head: true, count: 'exact' });
  assert.equal(head.count, 3);
  assert.equal(head.data, null);

  const single = await db.rpc(`${u}_list`).eq('id', 2).single();
  assert.deepEqual(single.data, { id: 2, product: 'café', qty: 0 });
});

test('a procedure without result answers no content, and its work is kept', async () => {
  const { data, error, status } = await db.rpc(`${u}_touch`, { p_id: 2 });
  assert.equal(error, null);
  assert.equal(status, 204);
  assert.equal(data, null);
  assert.equal(sql(`select qty from ${u}_stock where id = 2`), '1.000');
});

test('raised codes and constraint failures reach the client as the program maps them', async () => {
  const raised = await db.rpc(`${u}_touch`, { p_id: null });
  assert.equal(raised.status, 400);
  assert.equal(raised.error.code, 'P0001');
  assert.equal(raised.error.message, 'ERR_INVALID_VALUES');

  const duplicate = await db.rpc(`${u}_clone`, { p_product: 'pão' });
  assert.equal(duplicate.status, 409);
  assert.equal(duplicate.error.code, '23505');

  const writesOnGet = await db.rpc(`${u}_clone`, { p_product: 'novo' }, { get: true });
  assert.equal(writesOnGet.status, 405);
  assert.equal(writesOnGet.error.code, '25006');
  assert.equal(sql(`select count(*) from ${u}_stock where product = 'novo'`), '0');
});

test('an unknown procedure or argument is 404 PGRST202 naming what was searched', async () => {
  const unknownArgument = await db.rpc(`${u}_total`, { p_a: 1, p_x: 2 });
  assert.equal(unknownArgument.status, 404);
  assert.equal(unknownArgument.error.code, 'PGRST202');
  assert.equal(unknownArgument.error.message, `Could not find the function public.${u}_total(p_a, p_x) in the schema cache`);
  assert.match(unknownArgument.error.details, /Searched for the function/);

  const unknown = await db.rpc(`${u}_nope`);
  assert.equal(unknown.status, 404);
  assert.equal(unknown.error.code, 'PGRST202');
});
