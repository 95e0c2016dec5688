// The two forms of the modules: the batch in SIMD128's lanes (zvalue.wasm) and one pair after
// another (zvalue-plain.wasm), each against the evaluation of one pair bit for bit; and the
// choice between them in engines that have SIMD128 and in real ones that have not: V8 without
// SSE4.1 (node --no-enable-sse4-1, and Chromium with it in --js-flags) runs no SIMD128.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { batchCheckModules, kWaitMs, launch, nativeTable, openPage, pageTable, serveSite, site,
         siteFileBase, waitReady } from './browser.mjs';
import { randomPairs } from './random.mjs';

const kWithoutSimd = '--no-enable-sse4-1';
const probe = readFileSync(fileURLToPath(new URL('../zvalue-simd.js', import.meta.url)), 'utf8');

// A script run by this node with V8's `flags`; what it prints.
function node(flags, script) {
  return execFileSync(process.execPath, [...flags, '--input-type=module', '-e', script],
                      { timeout: 10 * kWaitMs, stdio: ['ignore', 'pipe', 'pipe'] }).toString();
}

// The text of the tally of zv_batch_check(count, seed) in the module of `file` (run in the
// engine that runs this text).
const checkScript = (file, count, seed) => `
  import { readFileSync } from 'node:fs';
  const module = await WebAssembly.compile(readFileSync(${JSON.stringify(file)}));
  const imports = {};
  for (const { module: name, name: field } of WebAssembly.Module.imports(module)) {
    imports[name] = imports[name] || {};
    imports[name][field] = () => { throw new Error('the module called ' + field); };
  }
  const e = (await WebAssembly.instantiate(module, imports)).exports;
  e._initialize();
  const tally = e.zv_batch_check(${count}, ${seed});  // the memory may grow meanwhile
  const bytes = new Uint8Array(e.memory.buffer, tally);
  console.log(new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0))));`;

// zv_batch_check's tally: every kind of answer met, no pair whose batch answer differs.
function assertNoDifference(tally, count) {
  const found = /^(\d+) pairs \((\d+) values, (\d+) without, (\d+) out of range\), (\d+) differences/
    .exec(tally);
  assert.ok(found, tally);
  const [, pairs, values, without, outOfRange, differences] = found.map(Number);
  assert.equal(pairs, count, tally);
  assert.equal(differences, 0, tally);
  assert.ok(values > 0 && without > 0 && outOfRange > 0, tally);
}

describe('the batch in both modules', () => {
  // Drawn as batch_differential draws them: whole degrees, typed angles, every exponent field,
  // betta = c and neighbours a few patterns away, operands next to midpoints, the special
  // values (0, the ends of the range, x = 0 and betta² + x = 0); in blocks of 1 to 1,024 pairs,
  // so that every tail of a batch is met. A fault of the lanes' operations shows within 10^6.
  const kCount = 3000000;
  test(`gives the one-pair bits on ${kCount} pairs, with SIMD128's lanes and without`, () => {
    const tallies = {};
    for (const [form, file] of Object.entries(batchCheckModules)) {
      tallies[form] = node([], checkScript(file, kCount, 0x5eed));
      assertNoDifference(tallies[form], kCount);
    }
    // The same pairs, the same answers.
    assert.equal(tallies.simd128, tallies.plain);
  });

  test('without SIMD128 the plain form gives the same, and the lanes\' form does not compile',
       () => {
    const count = 300000;
    assertNoDifference(node([kWithoutSimd], checkScript(batchCheckModules.plain, count, 7)), count);
    assert.throws(() => node([kWithoutSimd], checkScript(batchCheckModules.simd128, 1, 7)),
                  /CompileError.*SIMD unsupported/s);
  });
});

describe('the choice of module', () => {
  const modules = ['zvalue.wasm', 'zvalue-plain.wasm'];
  // In each engine, the probe's answer and which of the site's modules compile.
  const script = `${probe}
    import { readFileSync } from 'node:fs';
    const compiles = [];
    for (const name of ${JSON.stringify(modules)}) {
      compiles.push(await WebAssembly.compile(readFileSync(${JSON.stringify(site)} + '/' + name))
        .then(() => true, () => false));
    }
    console.log(JSON.stringify({ simd128: zvalueRunsSimd128(), compiles }));`;
  test('the probe says SIMD128 exactly where the lanes\' module compiles', () => {
    assert.deepEqual(JSON.parse(node([], script)), { simd128: true, compiles: [true, true] });
    assert.deepEqual(JSON.parse(node([kWithoutSimd], script)),
                     { simd128: false, compiles: [false, true] });
  });

  test('Chromium without SIMD128 takes zvalue-plain.wasm: served, offline, and from disk',
       async () => {
    const browser = await launch([`--js-flags=${kWithoutSimd}`]);
    const own = await serveSite();
    try {
      const input = randomPairs(20000, 64);
      // The modules the page fetched and the base64 copies it added as scripts.
      const loaded = (page) => page.evaluate(() => [
        ...performance.getEntriesByType('resource').map((entry) => entry.name),
        ...[...document.scripts].map((script) => script.src).filter((src) => src)]
        .map((url) => new URL(url).pathname.split('/').pop())
        .filter((name) => /^zvalue.*(\.wasm|-wasm\.js)$/.test(name)));
      const page = await openPage(browser, own.base, 'table.html');
      await waitReady(page);
      assert.equal(await page.evaluate(() => window.zvalueApi.moduleName), 'zvalue-plain');
      const csv = { name: 'CSV', csv: true, trace: false };
      const expected = nativeTable(input, ['--csv']);
      assert.ok((await pageTable(page, input, csv)).rows.equals(expected.rows));
      assert.deepEqual(await loaded(page), ['zvalue-plain.wasm']);
      // The service worker keeps the module this engine runs, and not the other one.
      const cached = await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        const cache = await caches.open((await caches.keys())[0]);
        return (await cache.keys()).map((request) => new URL(request.url).pathname.slice(1));
      });
      assert.ok(cached.includes('zvalue-plain.wasm'), cached.join(' '));
      assert.ok(!cached.includes('zvalue.wasm'), cached.join(' '));
      own.close();
      await page.reload({ waitUntil: 'load' });
      await waitReady(page);
      assert.ok((await pageTable(page, input, csv)).rows.equals(expected.rows));
      assert.deepEqual(page.errors, []);
      await page.close();

      const local = await openPage(browser, siteFileBase, 'table.html');
      await waitReady(local);
      assert.ok((await pageTable(local, input, csv)).rows.equals(expected.rows));
      assert.deepEqual(await loaded(local), ['zvalue-plain-wasm.js']);
      assert.deepEqual(local.errors, []);
      await local.close();
    } finally {
      own.close();
      await browser.close();
    }
  });
});
