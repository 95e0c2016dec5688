// zvalue-table's fixtures (ZVALUE_TABLE_FIXTURES, tests/table/fixtures) through the package's
// tableResult: every case in every form gives the bytes, the messages and the exit status that
// zvalue-table gives.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { load } from 'zvalue';

const folder = process.env.ZVALUE_TABLE_FIXTURES;

// The forms, each with the options of zvalue-table's that choose it and the package's.
const kForms = [
  { name: 'tsv', options: {} },
  { name: 'csv', options: { csv: true } },
  { name: 'decimal-comma', options: { decimalComma: true } },
];

// The options of a case's line (--trace, --fields B,C) as the package's.
function optionsOf(words) {
  const options = {};
  for (let i = 0; i < words.length; ++i) {
    if (words[i] === '--trace') {
      options.trace = true;
    } else if (words[i] === '--fields') {
      options.fields = words[++i].split(',').map(Number);
    } else {
      throw new Error(`the fixtures' list has an option this runner does not know: ${words[i]}`);
    }
  }
  return options;
}

function cases() {
  return readFileSync(path.join(folder, 'cases'), 'utf8').split('\n')
    .filter((line) => line.trim() !== '' && !line.startsWith('#'))
    .map((line) => {
      const [name, ...words] = line.trim().split(/\s+/);
      const input = readFileSync(path.join(folder, `${name}.in`));
      return { name, options: optionsOf(words), input };
    });
}

test('every fixture in every form gives what zvalue-table gives', async () => {
  const zvalue = await load();
  const list = cases();
  assert.ok(list.length > 0);
  for (const { name, options, input } of list) {
    for (const form of kForms) {
      const expected = (suffix) => readFileSync(
        path.join(folder, `${name}.${form.name}.${suffix}`));
      const what = `${name} (${form.name})`;
      const result = zvalue.tableResult(new Uint8Array(input), { ...options, ...form.options });
      assert.deepEqual(Buffer.from(result.text), expected('out'), what);
      assert.equal(result.messages.map((line) => `${line}\n`).join(''), expected('err').toString(),
                   what);
      assert.equal(result.status, Number(expected('status').toString()), what);
    }
  }
});
