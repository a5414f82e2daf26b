// What storage refuses through the JavaScript client: other users' objects, addresses for another
// object or past their expiry, hostile names, objects over the size limits.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { env, sql, unique } from './support.mjs';
import { bytes, memberClient, objectRow, ownerOnlyBucket, storageUrl, userClient } from './storage_support.mjs';

const photoOptions = { cacheControl: '3600', upsert: false, contentType: 'image/jpeg' };

test("a member of another organization can neither overwrite nor remove its objects", async () => {
  const owner = memberClient();
  const intruder = memberClient();
  const path = `${owner.orgId}/${unique('customers')}/c.jpg`;
  assert.equal((await owner.supabase.storage.from('photos').upload(path, bytes('MINE'), photoOptions)).error, null);
  const before = objectRow('photos', path);
  const theirs = intruder.supabase.storage.from('photos');

  const upserted = await theirs.upload(path, bytes('THEIRS'), { ...photoOptions, upsert: true });
  assert.equal(upserted.error.status, 400);
  assert.equal(upserted.error.statusCode, '403');
  const updated = await theirs.update(path, bytes('THEIRS'), photoOptions);
  assert.equal(updated.error.status, 400);
  const removed = await theirs.remove([path]);
  assert.equal(removed.error, null);
  assert.deepEqual(removed.data, []);

  assert.deepEqual(objectRow('photos', path), before);
  const served = await fetch(theirs.getPublicUrl(path).data.publicUrl);
  assert.equal(await served.text(), 'MINE');
});

test('a private object can be neither read nor signed by another user', async () => {
  const owner = userClient();
  const intruder = userClient();
  const bucket = ownerOnlyBucket();
  assert.equal((await owner.supabase.storage.from(bucket).upload('a.jpg', bytes('SECRET'), photoOptions)).error, null);
  const theirs = intruder.supabase.storage.from(bucket);
  const downloaded = await theirs.download('a.jpg');
  assert.equal(downloaded.data, null);
  assert.equal(downloaded.error.status, 404);
  const signed = await theirs.createSignedUrl('a.jpg', 60);
  assert.equal(signed.data, null);
  assert.equal(signed.error.statusCode, '404');
});

test('a signed address opens only its own object, and only until it expires', async () => {
  const { supabase } = userClient();
  const bucket = ownerOnlyBucket();
  const files = supabase.storage.from(bucket);
  assert.equal((await files.upload('a.jpg', bytes('A'), photoOptions)).error, null);
  assert.equal((await files.upload('b.jpg', bytes('B'), photoOptions)).error, null);

  const forA = (await files.createSignedUrl('a.jpg', 60)).data.signedUrl;
  const moved = await fetch(forA.replace('/a.jpg?', '/b.jpg?'));
  assert.equal(moved.status, 400);
  assert.equal((await moved.json()).statusCode, '403');

  const shortLived = (await files.createSignedUrl('a.jpg', 1)).data.signedUrl;
  assert.equal((await fetch(shortLived)).status, 200);
  await new Promise((resolve) => setTimeout(resolve, 2100));
  const expired = await fetch(shortLived);
  assert.equal(expired.status, 400);
  assert.equal((await expired.json()).message, 'jwt expired');
});

test('hostile names are refused and nothing lands outside the bucket', async () => {
  const { supabase } = userClient();
  const photos = supabase.storage.from('photos');
  const marker = unique('escape');
  const names = [
    `../../../${marker}.jpg`,
    `a/../../../../${marker}.jpg`,
    `%2e%2e/%2e%2e/${marker}.jpg`,
    `..%2F..%2F${marker}.jpg`,
    `..\\..\\${marker}.jpg`,
    `${marker}%25.jpg`,
    `${marker}%2520.jpg`,
    `${marker}%00.jpg`,
    `${marker}/${'x'.repeat(1025)}.jpg`,
  ];
  for (const name of names) {
    const { data, error } = await photos.upload(name, bytes('X'), { ...photoOptions, upsert: true });
    assert.equal(data, null, name);
    assert.ok(error, name);
    assert.ok([400, 404].includes(error.status), `${name}: ${error.status}`);
  }
  assert.equal(sql(`select count(*) from storage.objects where strpos(name, '${marker}') > 0`), '0');
  const buildDir = dirname(dirname(env.VENDIMO_TEST_STORAGE_DIR));
  const strays = readdirSync(buildDir, { recursive: true }).filter((p) => String(p).includes(marker));
  assert.deepEqual(strays, []);
});

test('objects above the bucket limit or the server limit are refused before they are stored', async () => {
  const { supabase, orgId } = memberClient();
  const folder = `${orgId}/${unique('big')}`;
  // The photos bucket takes images up to 5 MiB, as the application's photo field does.
  const overBucket = await supabase.storage
    .from('photos')
    .upload(`${folder}/over.jpg`, new Uint8Array(5 * 1024 * 1024 + 1), photoOptions);
  assert.equal(overBucket.error.status, 413);
  assert.equal(overBucket.error.statusCode, '413');
  assert.equal(objectRow('photos', `${folder}/over.jpg`), null);

  // A bucket without a limit of its own still has the server's (10 MiB by default).
  const bucket = ownerOnlyBucket();
  const overServer = await supabase.storage
    .from(bucket)
    .upload('over.jpg', new Uint8Array(10 * 1024 * 1024 + 1), photoOptions);
  assert.equal(overServer.error.status, 413);
  assert.equal(objectRow(bucket, 'over.jpg'), null);

  const wrongType = await supabase.storage.from('photos').upload(`${folder}/a.txt`, bytes('text'), {
    contentType: 'text/plain',
  });
  assert.equal(wrongType.error.statusCode, '415');
});

test('requests without an API key are refused, public reads need none', async () => {
  const response = await fetch(`${storageUrl}/object/photos/anything.jpg`, { method: 'POST', body: 'x' });
  assert.equal(response.status, 401);
  const missing = await fetch(`${storageUrl}/object/public/photos/${unique('none')}.jpg`);
  assert.equal(missing.status, 404);
  assert.deepEqual(await missing.json(), { statusCode: '404', error: 'not_found', message: 'Object not found' });
});
