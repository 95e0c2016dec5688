// The packed package as a project installs it: zvalue-table's rows and the evaluation against
// the native zvalue-table on the evaluation table, its failures, and nothing fetched; its two
// modules, zvalue.wasm with SIMD128's lanes and zvalue-plain.wasm without, and the choice of
// one in an engine with SIMD128 and in one without (V8 without SSE4.1 has none).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { load, evaluate } from 'zvalue';

const program = process.env.ZVALUE_TABLE_PROGRAM;
const installed = createRequire(import.meta.url).resolve('zvalue/package.json')
  .replace(/package\.json$/, '');
const pairs = readFileSync(process.env.ZVALUE_EVALUATION_TABLE, 'utf8');

function native(args, input) {
  const run = spawnSync(program, args, { input, maxBuffer: 1 << 30 });
  return { rows: run.stdout.toString(), messages: run.stderr.toString(), status: run.status };
}

// The six bytes of a Real as zvalue-table --trace writes them, from its double: sign, 39
// fraction bits, exponent field (bias 129), highest first.
function hexOf(value) {
  if (value === 0) return '000000000000';
  const magnitude = Math.abs(value);
  const exponent = Math.floor(Math.log2(magnitude));
  let e = exponent;
  if (2 ** e > magnitude) e -= 1;
  if (2 ** (e + 1) <= magnitude) e += 1;
  const fraction = BigInt((magnitude / 2 ** e - 1) * 2 ** 39);
  const bits = (value < 0 ? 1n << 47n : 0n) | fraction << 8n | BigInt(e + 129);
  return bits.toString(16).padStart(12, '0');
}

test('table gives what zvalue-table prints, in each form', async () => {
  const zvalue = await load();
  for (const options of [{}, { csv: true }, { trace: true }, { csv: true, trace: true }]) {
    const args = [...(options.csv ? ['--csv'] : []), ...(options.trace ? ['--trace'] : [])];
    const expected = native(args, pairs);
    const messages = [];
    assert.equal(zvalue.table(pairs, { ...options, onMessage: (m) => messages.push(m) }),
                 expected.rows, JSON.stringify(options));
    assert.deepEqual(messages, expected.messages.split('\n').filter((line) => line));
  }
});

// Each module's batch against the native program's on many random pairs: typed angles, equal
// pairs and their neighbours, and values of every magnitude; every step's bits in the trace (one
// pair at a time), x to the digits that read back and z as shown in CSV (the batch's blocks).
for (const module of ['zvalue.wasm', 'zvalue-plain.wasm']) {
  test(`table gives zvalue-table's bits on 200,000 random pairs, with ${module}`, async () => {
    const zvalue = await load({ wasm: readFileSync(`${installed}${module}`) });
    let seed = 0x2545f491;
    const next = () => (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) / 2 ** 32;
    const number = () => {
      const kind = next();
      if (kind < 0.4) return ((next() - 0.5) * 800).toFixed(3);
      if (kind < 0.6) return String(Math.round((next() - 0.5) * 2000));
      return ((next() - 0.5) * 2 * 10 ** Math.floor(next() * 60 - 30)).toPrecision(12);
    };
    const lines = [];
    for (let i = 0; i < 200000; ++i) {
      const betta = number();
      const c = next() < 0.3 ? betta : next() < 0.1 ? String(Number(betta) * (1 + 1e-12)) : number();
      lines.push(`${betta} ${c}\n`);
    }
    const input = lines.join('');
    for (const options of [{ trace: true }, { csv: true }]) {
      const args = options.csv ? ['--csv'] : ['--trace'];
      assert.equal(zvalue.table(input, options), native(args, input).rows, JSON.stringify(options));
    }
  });
}

test('evaluate gives zvalue-table\'s rows, every step to the last bit', async () => {
  const zvalue = await load();
  const lines = native(['--trace'], pairs).rows.trimEnd().split('\n');
  const header = lines[0].split('\t');
  const kinds = { 'Не существует': 'no value', 'Вне диапазона': 'out of range' };
  const seen = new Set();
  for (const line of lines.slice(1)) {
    const row = Object.fromEntries(line.split('\t').map((cell, i) => [header[i], cell]));
    if (row.branch === 'invalid') {
      assert.throws(() => zvalue.evaluate(row.betta, row.c), SyntaxError);
      continue;
    }
    const answer = zvalue.evaluate(row.betta, row.c);
    assert.equal(answer.text, row.z);
    assert.equal(answer.kind, kinds[row.z] ?? 'value');
    assert.equal(answer.branch, row.branch);
    for (const [name, value] of Object.entries(answer.steps)) {
      assert.equal(value === null ? '' : hexOf(value), row[`step.${name}.hex`], `${line}: ${name}`);
    }
    assert.equal(answer.x === null ? '' : hexOf(answer.x), row['step.x.hex']);
    assert.equal(answer.z === null ? '' : hexOf(answer.z), answer.kind === 'value' ? row['step.z.hex'] : '');
    // The same pair as numbers, which hold every Real exactly.
    assert.deepEqual(zvalue.evaluate(answer.betta, answer.c), answer);
    seen.add(answer.kind).add(answer.branch);
  }
  assert.deepEqual([...seen].sort(), ['equal', 'greater', 'no value', 'out of range', 'smaller', 'value']);
  assert.equal((await evaluate('30', '10')).text, '-85.31');
});

// In an engine with SIMD128 zvalue.wasm; in one without, which cannot compile it,
// zvalue-plain.wasm.
// A few pairs of a table, in one block of the batch.
const kFewPairs = '30 10\n0 0\n-2 -2\n1e38 1\n45 90\n90 100\n';
const kEngines = [[[], 'zvalue.wasm'], [['--no-enable-sse4-1'], 'zvalue-plain.wasm']];
for (const [flags, module] of kEngines) {
  test(`nothing is fetched in Node, and the browser entry takes ${module} from beside it`, () => {
    const entry = installed;
    const script = `
      globalThis.fetch = () => { throw new Error('fetched'); };
      const { load } = await import('zvalue');
      console.log((await load()).evaluate('30', '10').text);
      console.log(JSON.stringify((await load()).table(${JSON.stringify(kFewPairs)}, { csv: true })));
      const wasm = new URL('${module}', ${JSON.stringify(pathToFileURL(entry).href)});
      globalThis.fetch = async (url) => {
        if (String(url) !== wasm.href) throw new Error('fetched ' + url);
        const { readFile } = await import('node:fs/promises');
        return new Response(await readFile(url), { status: 200 });
      };
      const browser = await import(${JSON.stringify(pathToFileURL(`${entry}index.mjs`).href)});
      console.log((await browser.load()).evaluate(90, 100).text);`;
    const output = execFileSync(process.execPath, [...flags, '--input-type=module', '-e', script],
                                 { cwd: process.cwd() });
    assert.equal(output.toString(), `-85.31\n${JSON.stringify(native(['--csv'], kFewPairs).rows)}\n` +
                 'Не существует\n');
  });
}
