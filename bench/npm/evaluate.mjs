// The npm package's evaluate and table in Node against the native zvalue-table on the same
// COUNT random pairs (200,000 unless given); printed, never asserted.
//   node bench/npm/evaluate.mjs [COUNT]     after make npm-package and make
import { spawnSync } from 'node:child_process';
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

function best(run) {
  let least = Infinity;
  for (let i = 0; i < 3; ++i) {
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
