// The table page against zvalue-table's fixtures (tests/table/fixtures) and its options: every
// case in every form through the page's worker gives the bytes, messages and status of
// zvalue-table; a callback that calls the module again changes nothing of the table that calls
// it; the columns and the form of the output chosen on the page; the messages of a run during
// which the language changed in the new language.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';

import { nativeTable, openPage, pageTable, sharedBrowser, waitReady } from './browser.mjs';

const shared = sharedBrowser();
const fixtures = path.join(path.dirname(fileURLToPath(import.meta.url)),
                           '../../tests/table/fixtures');

// The forms of the fixtures, each with the page's options that choose it.
const kForms = [
  { name: 'tsv', format: { csv: false, decimalComma: false } },
  { name: 'csv', format: { csv: true, decimalComma: false } },
  { name: 'decimal-comma', format: { csv: true, decimalComma: true } },
];

// The options of a case's line (--trace, --fields B,C) as the page's.
function formatOf(words) {
  const format = { trace: false };
  for (let i = 0; i < words.length; ++i) {
    if (words[i] === '--trace') {
      format.trace = true;
    } else if (words[i] === '--fields') {
      format.fields = words[++i].split(',').map(Number);
    } else {
      throw new Error(`the fixtures' list has an option this runner does not know: ${words[i]}`);
    }
  }
  return format;
}

function cases() {
  return readFileSync(path.join(fixtures, 'cases'), 'utf8').split('\n')
    .filter((line) => line.trim() !== '' && !line.startsWith('#'))
    .map((line) => {
      const [name, ...words] = line.trim().split(/\s+/);
      const input = readFileSync(path.join(fixtures, `${name}.in`));
      return { name, format: formatOf(words), input };
    });
}

async function tablePage(context) {
  const page = await openPage(context, shared.server.base, 'table.html');
  await waitReady(page);
  return page;
}

describe('the table page', () => {
  test('every fixture in every form gives what zvalue-table gives', async () => {
    const page = await tablePage(shared.browser);
    const list = cases();
    assert.ok(list.length > 0);
    for (const { name, format, input } of list) {
      for (const form of kForms) {
        const expected = (suffix) => readFileSync(
          path.join(fixtures, `${name}.${form.name}.${suffix}`));
        const what = `${name} (${form.name})`;
        // The fixtures' messages are English, as zvalue-table writes them without a language.
        const got = await pageTable(page, input, { ...format, ...form.format, language: 'en' });
        assert.deepEqual(got.rows, expected('out'), what);
        assert.equal(got.messages, expected('err').toString(), what);
        assert.equal(got.status, Number(expected('status').toString()), what);
      }
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a callback that calls the module again changes nothing of the table that calls it',
       async () => {
    const page = await tablePage(shared.browser);
    const text = `${'30 10\n'.repeat(60000)}abc 1\n`;
    const got = await page.evaluate(async (input) => {
      const tables = await zvalueApi.tables(await zvalueApi.compile());
      const decoder = new TextDecoder();
      const rows = [];
      const messages = [];
      const inner = [];
      const status = tables.tableBytes(new TextEncoder().encode(input), {
        onMessage: (line) => {
          messages.push(line);
          inner.push(tables.evaluate('30', '10'));
        },
      }, (piece) => {
        rows.push(decoder.decode(piece));
        inner.push(tables.table('5 5\n', { csv: true }));
      });
      const evaluated = tables.table('30 10\nx y\n1 2\n',
                                     { onMessage: () => tables.evaluate('1', '2') });
      return { status, rows: rows.join(''), messages, inner: [...new Set(inner)], evaluated };
    }, text);
    const native = nativeTable(Buffer.from(text), [], 'en');
    assert.equal(got.status, 1);
    assert.equal(got.rows, native.rows.toString());
    assert.deepEqual(got.messages,
                     ['zvalue-table: (standard input):60001: betta is not a number: abc 1']);
    assert.deepEqual(got.inner.sort(), [nativeTable('5 5\n', ['--csv']).rows.toString(),
                                        'Значение z= -85.31'].sort());
    assert.equal(got.evaluated, nativeTable('30 10\nx y\n1 2\n').rows.toString());
    await page.close();
  });

  test('betta and c from the columns chosen, in the form chosen, as zvalue-table --fields',
       async () => {
    const page = await tablePage(shared.browser);
    const text = 'Угол;Примечание;c\n30;первая;10\n45;"вторая; с точкой с запятой";-5\n1,5;;x\n';
    const shownCells = () => page.$$eval('#rows tr', (rows) => rows.map(
      (row) => [...row.children].slice(0, 5).map((cell) => cell.textContent)));
    const choose = async (betta, c, form) => {
      await page.evaluate((b, cc, f) => {
        document.getElementById('field-betta').value = b;
        document.getElementById('field-c').value = cc;
        document.getElementById('form').value = f;
      }, betta, c, form);
      await page.evaluate((t) => window.zvalueTablePage.setText(t), text);
    };
    const cellsOf = (rows, separator) => rows.toString().replace(/\r?\n$/, '').split(/\r?\n/).map(
      (line) => line.split(separator).map((cell) => cell.replace(/^"(.*)"$/, '$1')));

    await choose('1', '3', 'tsv');
    const native = nativeTable(Buffer.from(text), ['--fields', '1,3']);
    assert.equal(native.status, 1);
    assert.deepEqual(await shownCells(), cellsOf(native.rows, '\t'));
    const rows = await page.evaluate(async () => {
      const result = await window.zvalueTablePage.rowsOf({ csv: false, trace: false,
                                                           fields: [1, 3] });
      return new TextDecoder().decode(result.rows);
    });
    assert.equal(rows, native.rows.toString());

    // The rows shown in the form chosen; the plot's values read from it.
    await choose('1', '3', 'decimal-comma');
    const comma = nativeTable(Buffer.from(text), ['--fields', '1,3', '--decimal-comma']);
    assert.deepEqual(await shownCells(), cellsOf(comma.rows, ';'));
    assert.ok((await shownCells()).some((row) => row[4].includes(',')));
    assert.ok(await page.$eval('#plot svg',
                               (svg) => svg.querySelectorAll('.points .dots').length > 0));

    // One column alone is no choice: the page says so and computes nothing.
    await page.evaluate(() => {
      document.getElementById('field-betta').value = '2';
      document.getElementById('field-c').value = '';
      document.getElementById('field-c').dispatchEvent(new Event('change'));
    });
    assert.match(await page.$eval('#fields-error', (p) => p.textContent), /оба номера/);
    assert.equal(await page.$eval('#field-c', (input) => input.getAttribute('aria-invalid')),
                 'true');
    assert.deepEqual(await shownCells(), cellsOf(comma.rows, ';'));
    // Nor is a text that is no number, which the number field gives as ''.
    await page.evaluate(() => { document.getElementById('field-betta').value = ''; });
    await page.focus('#field-betta');
    await page.keyboard.type('e');
    await page.evaluate(() => {
      document.getElementById('fields-error').textContent = '';
      document.getElementById('field-c').value = '';
      document.getElementById('field-c').dispatchEvent(new Event('change'));
    });
    assert.equal(await page.$eval('#field-betta', (input) => input.value), '');
    assert.match(await page.$eval('#fields-error', (p) => p.textContent), /оба номера/);
    assert.deepEqual(await shownCells(), cellsOf(comma.rows, ';'));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a run during which the language changes tells its messages in the new language',
       async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await tablePage(context);
    const lines = [];
    for (let i = 0; i < 200000; ++i) lines.push(i % 1000 === 999 ? 'abc 1' : `${i % 90} 10`);
    const input = Buffer.from(`${lines.join('\n')}\n`).toString('base64');
    // The run is asked for in Russian, and the language changes in the same task, before the
    // page can have its result, however fast the worker is.
    await page.evaluate((text) => {
      const running = window.zvalueTablePage.setBytes(
        Uint8Array.from(atob(text), (c) => c.charCodeAt(0)));
      document.getElementById('language').click();
      return running;
    }, input);
    const shown = await page.$$eval('#messages li', (items) => items.map((li) => li.textContent));
    assert.equal(shown.length, 101);
    assert.equal(shown[100], '… and 100 more');
    assert.equal(shown[0], 'line 1000: betta is not a number: abc 1');
    assert.match(await page.$eval('#summary', (p) => p.textContent),
                 /^Rows: 200000, invalid: 200 /);
    assert.deepEqual(page.errors, []);
    await context.close();
  });
});
