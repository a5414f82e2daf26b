// What the storage scenarios share: users whose access tokens are minted with the test secret,
// members of organizations (the photos bucket lets only members write, under their
// organization's folder), clients acting as them, buckets of a scenario's own, and the metadata
// rows as the database holds them.
import { createHmac, randomUUID } from 'node:crypto';
import { anonKey, client, env, sql, unique, url } from './support.mjs';

export const storageUrl = `${url}/storage/v1`;

export function userToken(sub = randomUUID(), lifetimeSeconds = 3600) {
  const now = Math.floor(Date.now() / 1000);
  const encode = (value) => Buffer.from(JSON.stringify(value)).toString('base64url');
  const head = `${encode({ alg: 'HS256', typ: 'JWT' })}.${encode({
    sub,
    role: 'authenticated',
    aud: 'authenticated',
    iat: now,
    exp: now + lifetimeSeconds,
  })}`;
  const signature = createHmac('sha256', env.VENDIMO_TEST_JWT_SECRET).update(head).digest('base64url');
  return `${head}.${signature}`;
}

// A client signed in as a fresh user; `userId` is the subject its objects are owned by.
export function userClient(sub = randomUUID()) {
  const token = userToken(sub);
  const supabase = client(anonKey, { accessToken: async () => token });
  return { supabase, userId: sub, token };
}

// A client signed in as a new active member of `orgId`, or of a new organization when omitted;
// `orgId` is the first folder of the paths it may write in the photos bucket.
export function memberClient(orgId) {
  const user = userClient();
  const org =
    orgId ?? sql(`insert into public.organizations (name) values ('${unique('Loja')}') returning id`);
  sql(`insert into public.profiles (organization_id, auth_user_id, name, email)
       values ('${org}', '${user.userId}', 'Membro', '${user.userId}@storage.test')`);
  return { ...user, orgId: org };
}

// A bucket whose objects only their owner may read, write and delete.
export function ownerOnlyBucket({ isPublic = false } = {}) {
  const id = unique('bkt').replaceAll('_', '-');
  const rule = `bucket_id = '${id}' and owner = (select auth.uid())`;
  sql(`insert into storage.buckets (id, name, public) values ('${id}', '${id}', ${isPublic});
       create policy "${id}_select" on storage.objects for select to authenticated using (${rule});
       create policy "${id}_insert" on storage.objects for insert to authenticated with check (${rule});
       create policy "${id}_update" on storage.objects for update to authenticated using (${rule}) with check (${rule});
       create policy "${id}_delete" on storage.objects for delete to authenticated using (${rule});`);
  return id;
}

// The object's row (id, version, owner, mimetype) or null.
export function objectRow(bucket, name) {
  const text = sql(
    `select json_build_object('id', id, 'version', version, 'owner', owner, 'mimetype', metadata->>'mimetype')
       from storage.objects where bucket_id = '${bucket}' and name = '${name.replaceAll("'", "''")}'`,
  );
  return text ? JSON.parse(text) : null;
}

export function bytes(text) {
  return new TextEncoder().encode(text);
}
