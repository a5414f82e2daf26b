// Recomputes the light scheme from the seed kept in app_colors.h and checks every colour role
// declared there, so the C++ constants stay what the Material colour utilities produce.
// Usage: node --test app_colors_match_scheme.test.mjs  (APP_COLORS_HEADER may point to the header)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));

let colorUtilities;
try {
    colorUtilities = await import('@material/material-color-utilities');
} catch (error) {
    console.error(`The colour utilities are not installed: run "npm ci" in ${here}`);
    throw error;
}
const { Hct, MaterialDynamicColors, SchemeTonalSpot } = colorUtilities;
const headerPath = process.env.APP_COLORS_HEADER
    ?? path.resolve(here, '../../../../src/app/theme/app_colors.h');

function readRoles(text) {
    const roles = new Map();
    for (const m of text.matchAll(/constexpr\s+QRgb\s+(\w+)\s*=\s*0x([0-9a-fA-F]{8})\s*;/g)) {
        roles.set(m[1], parseInt(m[2], 16) >>> 0);
    }
    return roles;
}

const roles = readRoles(readFileSync(headerPath, 'utf8'));
const seed = roles.get('seed');
roles.delete('seed');
const toHex = (argb) => `#${(argb >>> 0).toString(16).padStart(8, '0')}`;

test('the header declares a seed and the roles the widgets rely on', () => {
    assert.ok(seed !== undefined, 'seed is missing');
    for (const name of ['primary', 'onPrimary', 'primaryContainer', 'secondaryContainer',
        'surface', 'surfaceContainer', 'surfaceContainerHigh', 'onSurface',
        'onSurfaceVariant', 'outline', 'outlineVariant', 'error', 'onError', 'inverseSurface']) {
        assert.ok(roles.has(name), `${name} is missing`);
    }
});

test('every colour role equals the light tonal-spot scheme of the seed', () => {
    const scheme = new SchemeTonalSpot(Hct.fromInt(seed), false, 0.0);
    const mismatches = [];
    for (const [name, value] of roles) {
        const dynamic = MaterialDynamicColors[name];
        assert.ok(dynamic && typeof dynamic.getArgb === 'function', `${name} is not a Material colour role`);
        const expected = dynamic.getArgb(scheme) >>> 0;
        if (expected !== value) {
            mismatches.push(`${name}: header ${toHex(value)}, scheme ${toHex(expected)}`);
        }
    }
    assert.deepEqual(mismatches, []);
});
