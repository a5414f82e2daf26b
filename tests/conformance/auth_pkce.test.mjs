// PKCE with supabase-js: the code request sends a challenge, the e-mail link redirects with an
// authorization code, and exchangeCodeForSession proves the verifier once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createClient } from '@supabase/supabase-js';
import { url, anonKey } from './support.mjs';
import { newestLink, storeFor, uniqueEmail } from './auth_support.mjs';

const redirectTo = 'http://localhost:3000/callback';

function pkceClient() {
  const { store, auth } = storeFor({ flowType: 'pkce', persistSession: true, autoRefreshToken: false });
  return { store, supabase: createClient(url, anonKey, { auth }) };
}

// Opens the e-mail link like a browser would and returns the code its redirect carries.
async function codeFromLink(email) {
  const response = await fetch(newestLink(email), { redirect: 'manual' });
  assert.equal(response.status, 303);
  const location = new URL(response.headers.get('location'));
  assert.equal(`${location.origin}${location.pathname}`, redirectTo);
  return location.searchParams.get('code');
}

test('signInWithOtp in the PKCE flow signs in through the link, once', async () => {
  const { store, supabase } = pkceClient();
  const email = uniqueEmail('js_pkce');
  const sent = await supabase.auth.signInWithOtp({ email, options: { emailRedirectTo: redirectTo } });
  assert.equal(sent.error, null);
  const verifierKey = [...store.keys()].find((k) => k.endsWith('-code-verifier'));
  assert.ok(verifierKey, 'the library kept a verifier');
  const verifier = store.get(verifierKey);

  const code = await codeFromLink(email);
  const exchanged = await supabase.auth.exchangeCodeForSession(code);
  assert.equal(exchanged.error, null);
  assert.equal(exchanged.data.user.email, email);
  assert.equal(exchanged.data.redirectType, null);

  store.set(verifierKey, verifier);
  const again = await supabase.auth.exchangeCodeForSession(code);
  assert.equal(again.error.code, 'flow_state_not_found');
});

test('a code exchanged with another verifier is refused', async () => {
  const { supabase } = pkceClient();
  const email = uniqueEmail('js_pkce_wrong');
  await supabase.auth.signInWithOtp({ email, options: { emailRedirectTo: redirectTo } });
  const code = await codeFromLink(email);

  const { supabase: other } = pkceClient();
  await other.auth.signInWithOtp({ email: uniqueEmail('js_pkce_other'), options: { emailRedirectTo: redirectTo } });
  const refused = await other.auth.exchangeCodeForSession(code);
  assert.equal(refused.error.code, 'bad_code_verifier');
  assert.equal((await supabase.auth.exchangeCodeForSession(code)).error, null);
});

test('resetPasswordForEmail in the PKCE flow comes back as a recovery', async () => {
  const email = uniqueEmail('js_pkce_reset');
  const { supabase } = pkceClient();
  await supabase.auth.signInWithOtp({ email, options: { emailRedirectTo: redirectTo } });
  await supabase.auth.exchangeCodeForSession(await codeFromLink(email));
  await supabase.auth.signOut();

  const reset = await supabase.auth.resetPasswordForEmail(email, { redirectTo });
  assert.equal(reset.error, null);
  const exchanged = await supabase.auth.exchangeCodeForSession(await codeFromLink(email));
  assert.equal(exchanged.error, null);
  assert.equal(exchanged.data.redirectType, 'recovery');
});
