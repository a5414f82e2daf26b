// The JavaScript client's storage calls as the application makes them: upload, overwrite, public
// and signed addresses, download, list and remove.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { unique } from './support.mjs';
import { bytes, memberClient, objectRow, ownerOnlyBucket, userClient } from './storage_support.mjs';

const photoOptions = { cacheControl: '3600', upsert: false, contentType: 'image/jpeg' };

test('an upload answers its id and paths, and a second one at the same path is a duplicate', async () => {
  const { supabase, userId, orgId } = memberClient();
  const path = `${orgId}/${unique('customers')}/a b.jpg`;
  const { data, error } = await supabase.storage.from('photos').upload(path, bytes('JPEG-1'), photoOptions);
  assert.equal(error, null);
  const row = objectRow('photos', path);
  assert.deepEqual(data, { id: row.id, path, fullPath: `photos/${path}` });
  assert.equal(row.owner, userId);

  const again = await supabase.storage.from('photos').upload(path, bytes('JPEG-2'), photoOptions);
  assert.equal(again.data, null);
  assert.equal(again.error.status, 400);
  assert.equal(again.error.statusCode, '409');
  assert.equal(again.error.message, 'The resource already exists');
  assert.equal(objectRow('photos', path).version, row.version);
});

test('the owner replaces an object with upsert or update, and readers see the new bytes', async () => {
  const { supabase, orgId } = memberClient();
  const path = `${orgId}/${unique('employees')}/p.jpg`;
  const photos = supabase.storage.from('photos');
  assert.equal((await photos.upload(path, bytes('OLD'), photoOptions)).error, null);
  const upserted = await photos.upload(path, bytes('UPSERTED'), { ...photoOptions, upsert: true, contentType: 'image/png' });
  assert.equal(upserted.error, null);
  let served = await fetch(photos.getPublicUrl(path).data.publicUrl);
  assert.equal(await served.text(), 'UPSERTED');
  assert.equal(served.headers.get('content-type'), 'image/png');

  const updated = await photos.update(path, bytes('UPDATED'), { cacheControl: '60', contentType: 'image/webp' });
  assert.equal(updated.error, null);
  served = await fetch(photos.getPublicUrl(path).data.publicUrl);
  assert.equal(await served.text(), 'UPDATED');
  assert.equal(served.headers.get('cache-control'), 'max-age=60');
});

test('a Blob goes up as a form and comes back with its type and cache policy', async () => {
  const { supabase, orgId } = memberClient();
  const path = `${orgId}/${unique('brand')}/logo.png`;
  const photos = supabase.storage.from('photos');
  const blob = new Blob([bytes('\u0089PNG blob')], { type: 'image/png' });
  const { error } = await photos.upload(path, blob, { cacheControl: '3600', upsert: false });
  assert.equal(error, null);
  const served = await fetch(photos.getPublicUrl(path).data.publicUrl);
  assert.equal(served.status, 200);
  assert.equal(served.headers.get('content-type'), 'image/png');
  assert.equal(served.headers.get('cache-control'), 'max-age=3600');
  assert.equal(await served.text(), '\u0089PNG blob');
});

test('a signed address opens a private object without credentials', async () => {
  const { supabase } = userClient();
  const bucket = ownerOnlyBucket();
  const files = supabase.storage.from(bucket);
  const path = 'org/profiles/eu e você.jpg';
  assert.equal((await files.upload(path, bytes('ME'), photoOptions)).error, null);

  // Not public: the public address finds nothing.
  assert.equal((await fetch(files.getPublicUrl(path).data.publicUrl)).status, 404);

  const { data, error } = await files.createSignedUrl(path, 604800);
  assert.equal(error, null);
  const served = await fetch(data.signedUrl);
  assert.equal(served.status, 200);
  assert.equal(served.headers.get('content-type'), 'image/jpeg');
  assert.equal(served.headers.get('cache-control'), 'max-age=3600');
  assert.equal(await served.text(), 'ME');

  const many = await files.createSignedUrls([path, 'org/missing.jpg'], 60);
  assert.equal(many.error, null);
  assert.equal(await (await fetch(many.data[0].signedUrl)).text(), 'ME');
  assert.equal(many.data[1].signedUrl, null);
  assert.ok(many.data[1].error);
});

test('download, exists, info and list act for the signed-in owner', async () => {
  const { supabase } = userClient();
  const bucket = ownerOnlyBucket();
  const files = supabase.storage.from(bucket);
  for (const name of ['r/b.jpg', 'r/a.jpg', 'r/sub/c.jpg']) {
    assert.equal((await files.upload(name, bytes(name), photoOptions)).error, null);
  }
  const downloaded = await files.download('r/a.jpg');
  assert.equal(downloaded.error, null);
  assert.equal(await downloaded.data.text(), 'r/a.jpg');
  assert.equal(downloaded.data.type, 'image/jpeg');

  assert.equal((await files.exists('r/a.jpg')).data, true);
  assert.equal((await files.exists('r/zz.jpg')).data, false);
  const info = await files.info('r/a.jpg');
  assert.equal(info.error, null);
  assert.equal(info.data.size, 7);
  assert.equal(info.data.contentType, 'image/jpeg');

  const listed = await files.list('r', { limit: 100, sortBy: { column: 'name', order: 'asc' } });
  assert.equal(listed.error, null);
  assert.deepEqual(listed.data.map((f) => f.name), ['a.jpg', 'b.jpg', 'sub']);
  assert.equal(listed.data[0].metadata.mimetype, 'image/jpeg');
  assert.equal(listed.data[2].id, null);
});

test('remove answers the removed objects and their addresses stop working', async () => {
  const { supabase, orgId } = memberClient();
  const photos = supabase.storage.from('photos');
  const folder = `${orgId}/${unique('suppliers')}`;
  for (const name of ['a.jpg', 'b.jpg']) {
    assert.equal((await photos.upload(`${folder}/${name}`, bytes(name), photoOptions)).error, null);
  }
  const signed = (await photos.createSignedUrl(`${folder}/a.jpg`, 60)).data.signedUrl;
  const { data, error } = await photos.remove([`${folder}/a.jpg`, `${folder}/b.jpg`, `${folder}/none.jpg`]);
  assert.equal(error, null);
  assert.deepEqual(data.map((o) => o.name).sort(), [`${folder}/a.jpg`, `${folder}/b.jpg`]);
  assert.equal(data[0].bucket_id, 'photos');
  assert.ok(data[0].id);
  assert.equal(data[0].metadata.mimetype, 'image/jpeg');
  assert.equal((await fetch(photos.getPublicUrl(`${folder}/a.jpg`).data.publicUrl)).status, 404);
  assert.equal((await fetch(signed)).status, 404);
  assert.equal(objectRow('photos', `${folder}/a.jpg`), null);
});

test("members of one organization replace and remove each other's pictures", async () => {
  const owner = memberClient();
  const colleague = memberClient(owner.orgId);
  const path = `${owner.orgId}/${unique('customers')}/c.jpg`;
  assert.equal((await owner.supabase.storage.from('photos').upload(path, bytes('MINE'), photoOptions)).error, null);
  const ours = colleague.supabase.storage.from('photos');
  const upserted = await ours.upload(path, bytes('OURS'), { ...photoOptions, upsert: true });
  assert.equal(upserted.error, null);
  assert.equal(objectRow('photos', path).owner, colleague.userId);
  assert.equal(await (await fetch(ours.getPublicUrl(path).data.publicUrl)).text(), 'OURS');
  const removed = await owner.supabase.storage.from('photos').remove([path]);
  assert.equal(removed.error, null);
  assert.deepEqual(removed.data.map((o) => o.name), [path]);
  assert.equal(objectRow('photos', path), null);
});
