// The errors supabase-js builds from the server's refusals: status, code and a message whose
// substrings lead the program's client to the right Portuguese text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { client } from './support.mjs';
import { newestCode, uniqueEmail } from './auth_support.mjs';

// The program's client: the first rule whose substring the lower-cased message contains.
function clientCode(message) {
  const rules = [
    [['invalid login credentials'], 'invalid_credentials'],
    [['user not found', 'no user found'], 'user_not_found'],
    [['user already registered', 'user already exists'], 'user_exists'],
    [['email not confirmed'], 'email_not_confirmed'],
    [['expired'], 'otp_expired'],
    [['password'], 'invalid_password'],
    [['invalid'], 'otp_invalid'],
    [['rate limit', 'security purposes'], 'rate_limit'],
  ];
  const text = message.toLowerCase();
  for (const [needles, code] of rules) if (needles.some((n) => text.includes(n))) return code;
  return 'auth_error';
}

async function confirmedUser(password) {
  const email = uniqueEmail('js_errors');
  const supabase = client();
  await supabase.auth.signInWithOtp({ email });
  await supabase.auth.verifyOtp({ email, token: newestCode(email), type: 'email' });
  await supabase.auth.updateUser({ password });
  return email;
}

test('each refusal reaches the library as an AuthApiError the client maps', async () => {
  const email = await confirmedUser('senha123');
  const wrongCodeEmail = uniqueEmail('js_wrongcode');
  await client().auth.signInWithOtp({ email: wrongCodeEmail });
  const realCode = newestCode(wrongCodeEmail);

  const situations = [
    ['wrong password', () => client().auth.signInWithPassword({ email, password: 'senha999' }),
      400, 'invalid_credentials', 'invalid_credentials'],
    ['unknown e-mail, no account creation', () => client().auth.signInWithOtp({ email: uniqueEmail('js_ghost'), options: { shouldCreateUser: false } }),
      422, 'user_not_found', 'user_not_found'],
    ['existing account signs up', () => client().auth.signUp({ email, password: 'senha123' }),
      422, 'user_already_exists', 'user_exists'],
    ['short password', () => client().auth.signUp({ email: uniqueEmail('js_short'), password: '12345' }),
      422, 'weak_password', 'invalid_password'],
    ['wrong code', () => client().auth.verifyOtp({ email: wrongCodeEmail, token: realCode === '111111' ? '222222' : '111111', type: 'email' }),
      403, 'otp_invalid', 'otp_invalid'],
    ['no live code', () => client().auth.verifyOtp({ email: uniqueEmail('js_nocode'), token: '123456', type: 'email' }),
      403, 'otp_expired', 'otp_expired'],
  ];
  for (const [name, act, status, code, mapped] of situations) {
    const { error } = await act();
    assert.ok(error, name);
    assert.equal(error.name === 'AuthApiError' || error.name === 'AuthWeakPasswordError', true, `${name}: ${error.name}`);
    assert.equal(error.status, status, name);
    assert.equal(error.code, code, name);
    assert.equal(clientCode(error.message), mapped, `${name}: ${error.message}`);
  }
});

test('a short password is a weak-password error', async () => {
  const { error } = await client().auth.signUp({ email: uniqueEmail('js_weak'), password: 'abc' });
  assert.equal(error.name, 'AuthWeakPasswordError');
  assert.equal(error.code, 'weak_password');
});
