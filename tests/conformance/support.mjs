// Shared set-up of the conformance scenarios: the test backend's address and keys, clients, SQL.
import { readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { createClient } from '@supabase/supabase-js';

function readEnv() {
  const file = process.env.VENDIMO_TEST_ENV_FILE;
  if (!file) throw new Error('VENDIMO_TEST_ENV_FILE is not set');
  const values = {};
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const eq = line.indexOf('=');
    if (eq > 0) values[line.slice(0, eq)] = line.slice(eq + 1);
  }
  return values;
}

export const env = readEnv();
export const url = env.VENDIMO_TEST_URL;
export const anonKey = env.VENDIMO_TEST_ANON_KEY;
export const serviceKey = env.VENDIMO_TEST_SERVICE_KEY;

// A client with its own in-memory session store, so scenarios never share a session.
export function client(key = anonKey, options = {}) {
  const store = new Map();
  return createClient(url, key, {
    auth: {
      persistSession: true,
      autoRefreshToken: false,
      storage: {
        getItem: (k) => store.get(k) ?? null,
        setItem: (k, v) => store.set(k, v),
        removeItem: (k) => store.delete(k),
      },
      ...(options.auth ?? {}),
    },
    ...options,
  });
}

// Runs SQL as the database superuser through psql (set-up only; the scenarios test over HTTP).
export function sql(text) {
  const conninfo = env.VENDIMO_TEST_DB_URL;
  return execFileSync('psql', ['-X', '-q', '-t', '-A', '-v', 'ON_ERROR_STOP=1', '-d', conninfo, '-c', text], {
    encoding: 'utf8',
  }).trim();
}

// Waits until the server's schema cache shows a change made with sql().
export async function reloadSchema() {
  sql("notify pgrst, 'reload schema'");
  await new Promise((resolve) => setTimeout(resolve, 400));
}

// A name no other scenario uses, for schemas, tables and e-mails.
export function unique(prefix) {
  return `${prefix}_${Date.now().toString(36)}_${Math.random().toString(36).slice(2, 8)}`;
}
