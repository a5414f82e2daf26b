// Sessions through supabase-js: refresh rotation and reuse, sign-out scopes, and stale sessions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { client, url, anonKey } from './support.mjs';
import { newestCode, uniqueEmail } from './auth_support.mjs';

async function signedUpUser(password = 'senha123') {
  const email = uniqueEmail('js_session');
  const supabase = client();
  await supabase.auth.signInWithOtp({ email });
  const verified = await supabase.auth.verifyOtp({ email, token: newestCode(email), type: 'email' });
  assert.equal(verified.error, null);
  await supabase.auth.updateUser({ password });
  return { email, supabase, session: verified.data.session };
}

test('refreshSession rotates the refresh token and a reused one is refused with its session', async () => {
  const { supabase, session } = await signedUpUser();
  const refreshed = await supabase.auth.refreshSession();
  assert.equal(refreshed.error, null);
  assert.notEqual(refreshed.data.session.refresh_token, session.refresh_token);

  const thief = client();
  const reused = await thief.auth.refreshSession({ refresh_token: session.refresh_token });
  assert.equal(reused.error.code, 'refresh_token_already_used');
  const after = await supabase.auth.refreshSession();
  assert.equal(after.error.code, 'refresh_token_not_found');
});

test('getUser on a session that was signed out elsewhere removes the local session', async () => {
  const { email } = await signedUpUser('senha123');
  const laptop = client();
  const phone = client();
  await laptop.auth.signInWithPassword({ email, password: 'senha123' });
  await phone.auth.signInWithPassword({ email, password: 'senha123' });

  assert.equal((await phone.auth.signOut({ scope: 'global' })).error, null);
  const { data, error } = await laptop.auth.getUser();
  assert.equal(data.user, null);
  // The library turns session_not_found into its "session missing" error and forgets the session.
  assert.equal(error.name, 'AuthSessionMissingError');
  assert.equal((await laptop.auth.getSession()).data.session, null);
});

test('signOut with scope others keeps only the current session', async () => {
  const { email } = await signedUpUser('senha123');
  const current = client();
  const other = client();
  await current.auth.signInWithPassword({ email, password: 'senha123' });
  await other.auth.signInWithPassword({ email, password: 'senha123' });

  assert.equal((await current.auth.signOut({ scope: 'others' })).error, null);
  assert.equal((await current.auth.getUser()).error, null);
  assert.equal((await other.auth.getUser()).error.name, 'AuthSessionMissingError');
});

test('getUser with a token that is not valid is unauthorized', async () => {
  const { data, error } = await client().auth.getUser('eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4In0.bad');
  assert.equal(data.user, null);
  assert.equal(error.status, 401);
  const raw = await fetch(`${url}/auth/v1/user`, { headers: { apikey: anonKey, Authorization: 'Bearer nope' } });
  assert.equal(raw.status, 401);
  assert.equal(raw.headers.get('x-supabase-api-version'), '2024-01-01');
});
