// What the auth scenarios share: unique addresses and the code e-mails the test server writes to
// its outbox (one .eml file per message, named so that names sort by time).
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { env, unique } from './support.mjs';

export function uniqueEmail(prefix) {
  return `${unique(prefix)}@example.com`.toLowerCase();
}

// The newest message addressed to `email`, or null.
export function newestMail(email) {
  const outbox = env.VENDIMO_TEST_OUTBOX;
  const names = readdirSync(outbox).filter((n) => n.endsWith('.eml')).sort().reverse();
  for (const name of names) {
    const text = readFileSync(join(outbox, name), 'utf8');
    if (text.includes(`\r\nTo: ${email}\r\n`)) return text;
  }
  return null;
}

export function newestCode(email) {
  const match = /Seu código de acesso ao Vendimo: (\d{6})\r\n/.exec(newestMail(email) ?? '');
  if (!match) throw new Error(`no code e-mail for ${email}`);
  return match[1];
}

export function newestLink(email) {
  const match = /(http:\/\/\S+\/auth\/v1\/verify\?\S+)\r\n/.exec(newestMail(email) ?? '');
  if (!match) throw new Error(`no link in the e-mail for ${email}`);
  return match[1];
}

// A client whose storage the scenario can read (the PKCE verifier lives there).
export function storeFor(options = {}) {
  const store = new Map();
  const storage = {
    getItem: (k) => store.get(k) ?? null,
    setItem: (k, v) => store.set(k, v),
    removeItem: (k) => store.delete(k),
  };
  return { store, auth: { storage, ...options } };
}
