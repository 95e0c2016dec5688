// The npm package's evaluate and table in Node against the native zvalue-table on the same
// COUNT random pairs (200,000 unless given); then its two modules against each other in the same
// run, zvalue.wasm with SIMD128's lanes and zvalue-plain.wasm without: their table of the same
// text, and the batch alone on COUNT typed pairs (the build's batch modules, tools/checking).
// Printed, never asserted.
//   node bench/npm/evaluate.mjs [COUNT]     after make npm-package and make
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../../', import.meta.url));
const { load } = await import(`${root}build-web/npm-package/node.mjs`);
const count = Number(process.argv[2] || 200000);

let seed = 30;
const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
const pairs = [];
for (let i = 0; i < count; ++i) {
  const betta = ((random() - 0.5) * 800).toFixed(6);
  pairs.push([betta, random() < 1 / 3 ? betta : ((random() - 0.5) * 800).toFixed(6)]);
}
const text = pairs.map(([b, c]) => `${b} ${c}\n`).join('');

function best(run, runs = 3) {
  let least = Infinity;
  for (let i = 0; i < runs; ++i) {
    const start = process.hrtime.bigint();
    run();
    least = Math.min(least, Number(process.hrtime.bigint() - start));
  }
  return least / count;
}

const zvalue = await load();
const evaluate = best(() => { for (const [b, c] of pairs) zvalue.evaluate(b, c); });
const numbers = pairs.map(([b, c]) => [Number(b), Number(c)]);
const evaluateNumbers = best(() => { for (const [b, c] of numbers) zvalue.evaluate(b, c); });
const table = best(() => zvalue.table(text));
const native = best(() => spawnSync(`${root}build/zvalue-table`, [], { input: text, maxBuffer: 1 << 30 }));
console.log(`${count} pairs, best of 3, per pair`);
console.log(`npm evaluate(texts)        ${evaluate.toFixed(0).padStart(6)} ns`);
console.log(`npm evaluate(numbers)      ${evaluateNumbers.toFixed(0).padStart(6)} ns`);
console.log(`npm table(text)            ${table.toFixed(0).padStart(6)} ns  (${(table / native).toFixed(2)} x native)`);
console.log(`native zvalue-table        ${native.toFixed(0).padStart(6)} ns  (a process, from its input to its rows)`);

// Each form in turn, best of five, so that a change of load meets both; each round in the other
// order, as the second of a round runs faster (the first collects the garbage of the round
// before).
const forms = { 'zvalue.wasm': 'simd128', 'zvalue-plain.wasm': 'plain' };
const tables = {};
const batches = {};
for (const [module, form] of Object.entries(forms)) {
  tables[module] = await load({ wasm: readFileSync(`${root}build-web/npm-package/${module}`) });
  const compiled = await WebAssembly.compile(readFileSync(`${root}build-web/zvalue_batch_check_${form}`));
  const imports = {};
  for (const { module: name, name: field } of WebAssembly.Module.imports(compiled)) {
    imports[name] = imports[name] || {};
    imports[name][field] = () => { throw new Error(`the module called ${field}`); };
  }
  const e = (await WebAssembly.instantiate(compiled, imports)).exports;
  e._initialize();
  e.zv_batch_prepare(count, 30);
  batches[module] = e;
}
const csv = { csv: true };
const same = tables['zvalue.wasm'].table(text, csv) === tables['zvalue-plain.wasm'].table(text, csv);
const timed = {};
for (let round = 0; round < 5; ++round) {
  const order = Object.keys(forms);
  for (const module of round % 2 === 0 ? order : order.reverse()) {
    const t = timed[module] || (timed[module] = { table: Infinity, batch: Infinity });
    t.table = Math.min(t.table, best(() => tables[module].table(text, csv), 1));
    t.batch = Math.min(t.batch, best(() => batches[module].zv_batch_run(), 1));
  }
}
console.log(`the two modules, best of 5, per pair${same ? '' : ' (their tables differ)'}`);
for (const [module, t] of Object.entries(timed)) {
  console.log(`${module.padEnd(18)} table(text, csv) ${t.table.toFixed(0).padStart(5)} ns, ` +
              `the batch alone ${t.batch.toFixed(1).padStart(6)} ns`);
}
const lanes = timed['zvalue.wasm'], plain = timed['zvalue-plain.wasm'];
console.log(`SIMD128 lanes (128 bits, 2 binary64 lanes): table ${(plain.table / lanes.table).toFixed(2)} ` +
            `times as fast, the batch ${(plain.batch / lanes.batch).toFixed(2)} times`);
