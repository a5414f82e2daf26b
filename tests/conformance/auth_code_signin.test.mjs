// Signing up and in by e-mail code, then with a password, as the program does it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { client, sql } from './support.mjs';
import { newestCode, uniqueEmail } from './auth_support.mjs';

test('a new account signs up by code, sets its password and signs in with it', async () => {
  const supabase = client();
  const email = uniqueEmail('js_signup');
  const sent = await supabase.auth.signInWithOtp({ email, options: { data: { name: 'Ana', new_account: true } } });
  assert.equal(sent.error, null);
  assert.deepEqual(sent.data, { user: null, session: null });

  const verified = await supabase.auth.verifyOtp({ email, token: newestCode(email), type: 'email' });
  assert.equal(verified.error, null);
  assert.ok(verified.data.session.access_token);
  assert.deepEqual(verified.data.user.user_metadata, { name: 'Ana', new_account: true });

  sql(`update auth.users set raw_user_meta_data = raw_user_meta_data || '{"must_change_password": true}' where email = '${email}'`);
  const changed = await supabase.auth.updateUser({ password: 'nova1234', data: { must_change_password: null } });
  assert.equal(changed.error, null);
  assert.deepEqual(changed.data.user.user_metadata, { name: 'Ana', new_account: true });

  assert.equal((await supabase.auth.signOut()).error, null);
  const signedIn = await supabase.auth.signInWithPassword({ email, password: 'nova1234' });
  assert.equal(signedIn.error, null);
  assert.equal(signedIn.data.user.email, email);
  const { data } = await supabase.auth.getUser();
  assert.equal(data.user.id, signedIn.data.user.id);
});

test('signUp with a password answers a user without a session until its code confirms it', async () => {
  const supabase = client();
  const email = uniqueEmail('js_pwsignup');
  const signedUp = await supabase.auth.signUp({ email, password: 'senha123', options: { data: { name: 'Bia' } } });
  assert.equal(signedUp.error, null);
  assert.equal(signedUp.data.session, null);
  assert.equal(signedUp.data.user.email, email);

  const early = await supabase.auth.signInWithPassword({ email, password: 'senha123' });
  assert.equal(early.error.code, 'email_not_confirmed');

  const confirmed = await supabase.auth.verifyOtp({ email, token: newestCode(email), type: 'signup' });
  assert.equal(confirmed.error, null);
  assert.equal(confirmed.data.user.user_metadata.name, 'Bia');
  assert.equal((await client().auth.signInWithPassword({ email, password: 'senha123' })).error, null);
});

test('a code request for an existing account ignores its data', async () => {
  const email = uniqueEmail('js_existing');
  const owner = client();
  await owner.auth.signInWithOtp({ email, options: { data: { name: 'Caio' } } });
  await owner.auth.verifyOtp({ email, token: newestCode(email), type: 'email' });

  const stranger = client();
  const sent = await stranger.auth.signInWithOtp({ email, options: { data: { must_change_password: true } } });
  assert.equal(sent.error, null);
  const { data } = await owner.auth.getUser();
  assert.deepEqual(data.user.user_metadata, { name: 'Caio' });
});

test('recovery signs in by code without creating accounts', async () => {
  const email = uniqueEmail('js_recover');
  const supabase = client();
  const unknown = await supabase.auth.signInWithOtp({ email, options: { shouldCreateUser: false } });
  assert.equal(unknown.error.status, 422);
  assert.match(unknown.error.message.toLowerCase(), /user not found/);

  await supabase.auth.signInWithOtp({ email });
  await supabase.auth.verifyOtp({ email, token: newestCode(email), type: 'email' });
  await supabase.auth.updateUser({ password: 'antiga12' });
  await supabase.auth.signOut();

  const sent = await supabase.auth.signInWithOtp({ email, options: { shouldCreateUser: false } });
  assert.equal(sent.error, null);
  const verified = await supabase.auth.verifyOtp({ email, token: newestCode(email), type: 'email' });
  assert.equal(verified.error, null);
  assert.equal((await supabase.auth.updateUser({ password: 'nova5678' })).error, null);
  await supabase.auth.signOut();
  assert.equal((await supabase.auth.signInWithPassword({ email, password: 'nova5678' })).error, null);
});

test('resetPasswordForEmail sends a recovery code', async () => {
  const email = uniqueEmail('js_reset');
  const supabase = client();
  await supabase.auth.signInWithOtp({ email });
  await supabase.auth.verifyOtp({ email, token: newestCode(email), type: 'email' });
  await supabase.auth.signOut();

  const reset = await supabase.auth.resetPasswordForEmail(email);
  assert.equal(reset.error, null);
  const verified = await supabase.auth.verifyOtp({ email, token: newestCode(email), type: 'recovery' });
  assert.equal(verified.error, null);
  assert.equal(verified.data.user.email, email);
});
