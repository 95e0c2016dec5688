// The literal unions of the installed index.d.ts against the names the installed zvalue.wasm
// gives, and the answers of the package among them.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';

import { evaluate } from 'zvalue';

const folder = path.dirname(createRequire(import.meta.url).resolve('zvalue/package.json'));
const types = readFileSync(path.join(folder, 'index.d.ts'), 'utf8');

// The strings of a union of literals: "'a' | 'b'".
function literals(union) {
  return union.split('|').map((s) => s.trim()).filter((s) => s !== '').map((s) => {
    assert.match(s, /^'[^']*'$/);
    return s.slice(1, -1);
  });
}

function union(pattern) {
  const found = types.match(pattern);
  assert.ok(found, `index.d.ts has ${pattern}`);
  return literals(found[1]);
}

// The names the module gives by number, up to its first null.
async function moduleNames() {
  const module = await WebAssembly.compile(readFileSync(path.join(folder, 'zvalue.wasm')));
  const imports = {};
  for (const { module: name, name: field, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') continue;
    imports[name] = imports[name] || {};
    imports[name][field] = () => { throw new Error(`the module called ${name}.${field}`); };
  }
  const e = (await WebAssembly.instantiate(module, imports)).exports;
  if (e._initialize) e._initialize();
  const names = (entry) => {
    const out = [];
    for (let pointer; (pointer = e[entry](out.length)) !== 0;) {
      const memory = new Uint8Array(e.memory.buffer);
      let end = pointer;
      while (memory[end] !== 0) ++end;
      out.push(new TextDecoder().decode(memory.subarray(pointer, end)));
    }
    return out;
  };
  return {
    outcomes: names('outcome_name'),
    branches: names('branch_name'),
    steps: names('step_name'),
    stepCount: e.step_count(),
  };
}

test("index.d.ts's literal unions are the module's names", async () => {
  const { outcomes, branches, steps, stepCount } = await moduleNames();
  const kinds = union(/readonly kind:([^;]+);/);
  // The kinds of an answer; the two outcomes after them are texts that are no number, which
  // evaluate() raises for.
  assert.deepEqual(kinds, outcomes.slice(0, kinds.length));
  assert.equal(outcomes.length, kinds.length + 2);
  // Branch 0 is that of a pair that was not read: "".
  assert.deepEqual(['', ...union(/readonly branch:([^;]+);/)], branches);
  assert.deepEqual(union(/export type StepName =([^;]+);/), steps);
  assert.equal(steps.length, stepCount);

  for (const [betta, c] of [['30', '10'], ['0', '1'], ['1e38', '1'], ['2', '2']]) {
    const { kind, branch, steps: answerSteps } = await evaluate(betta, c);
    assert.ok(kinds.includes(kind), kind);
    assert.ok(branches.includes(branch) && branch !== '', branch);
    assert.deepEqual(Object.keys(answerSteps), steps);
  }
});
