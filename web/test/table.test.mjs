// The table page and zvalue.mjs in headless Chromium against the native zvalue-table: the same
// bytes, messages and status for a table of every branch and outcome, for records of every kind
// the reader knows, for random pairs and records and for the tool's own output read back, in
// every format; the note of a header passed over; the downloads; the plot; the self-check; the
// site from disk; 100,000 rows, and 8 million from a file.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { kWaitMs, launch, nativeTable, openPage, pageTable, screenshots, selfcheckModule,
         serveSite, siteFileBase, waitReady } from './browser.mjs';
import { randomPairs, randomSource } from './random.mjs';

const kFormats = [
  { name: 'plain', csv: false, trace: false, options: [] },
  { name: 'CSV', csv: true, trace: false, options: ['--csv'] },
  { name: 'trace', csv: false, trace: true, options: ['--trace'] },
  { name: 'CSV trace', csv: true, trace: true, options: ['--csv', '--trace'] },
  { name: 'decimal comma', decimalComma: true, trace: false, options: ['--decimal-comma'] },
  { name: 'decimal comma trace', decimalComma: true, trace: true,
    options: ['--decimal-comma', '--trace'] },
];

// The module takes the input in pieces of this many bytes (zvalue-api.js), each ending at a
// line end, so a record may begin in one piece and end in the next.
const kPieceBytes = 1 << 18;

// Every branch and outcome, and each way a line can be written or be wrong.
const kCases = Buffer.concat([
  Buffer.from('\xef\xbb\xbf', 'latin1'),
  Buffer.from([
    'betta;c',              // a header row, passed over
    '30 10',                // greater
    '1 1',                  // equal
    '-5 3',                 // smaller
    '0 0',                  // x = 0: no value
    '1e38 1',               // out of range
    '-1e38 1e38',
    '90 100',               // smaller, cos(90°) betta
    '0 5',                  // smaller at 0
    '2.5\t-7.25',           // a tab
    '3,4',                  // one comma
    '3 , 4',
    '"1.5";"2"',            // quoted, semicolon
    '"1,5";2',
    '1,5;2',                // a decimal comma where a semicolon separates
    '+.5e1 -0',
    '123456789012 1e-40',
    '',                     // blank, passed over
    '   ',
    '# a comment',
    'abc 2',                // invalid: not a number
    '1 abc',
    '1 2 3',                // invalid: more than two
    '1',                    // invalid: one number
    '1 "2',                 // an open quote
    'бета 5',               // Cyrillic
    '1\x012',               // a control byte
    '30 10\r',              // CR LF
    '7 7',
  ].join('\n'), 'utf8'),
  Buffer.from('\n\xff\xfe 1\n', 'latin1'),                   // not UTF-8
  Buffer.from(`${'9'.repeat(70000)} 1\n`),                     // too long
  Buffer.from('12.75 -3'),                                     // no line end at the end
]);

// Records as spreadsheets and people write them, and as they go wrong: a byte order mark, a
// header of Cyrillic names, semicolons and tabs with decimal commas, quoted fields holding
// separators, doubled quotes and line breaks (LF and CR LF), minus signs, invisible blanks,
// CR LF line ends, and a quote still open at the end of the input.
const kRecords = Buffer.from([
  '\ufeffбета;c\r\n',           // a header, passed over with a note
  '0,5;10\r\n',                  // decimal commas where a semicolon separates
  '30;12,25\r\n',
  '0,5\t\u22121e\u22121\r\n',     // a tab; U+2212 before the number and its exponent
  '"0,5",10\n',                   // a decimal comma in quotes
  '"1,5";"2,5"\n',
  '\u22125 3\n',
  '"30","10"\n',
  '30,"10"\n',
  '"a""b";1\n',                   // a doubled quote: not a number
  '"x\ny";3\n',                   // a line break in a cell, one record
  '"x\r\ny";3\r\n',
  '30;"checked\n; ok"\n',
  '"30\n\n10" 4\n',
  '"1 ";2\n',                     // blanks inside quotes
  '30,"checked; ok"\n',           // a quoted separator
  '0,5 10\n',                     // a comma that separates: invalid
  '0,5,10\n',
  '30\u00a010\n',                 // NO-BREAK SPACE, shown as \u{A0}
  '\u200b30 10\n',
  'abc 1\r\n',                    // no CR in the message
  '#x 5\n',                       // a comment
  '"#x" 5\n',                     // a quoted # is no comment
  'betta c\n',                    // names after the first record: invalid
  '30x,10y\n',
  'inf nan\n',
  '- -\n',
  '\u2212 5\n',
  '7 7\n',
  '"never closed;1\n2 3\n4 5\n',  // open to the end of the input
].join(''));

// Random records of every kind the reader knows: pairs with each separator, decimal commas
// where a comma cannot separate, quoted fields with separators, doubled quotes and line breaks
// inside, U+2212, LF and CR LF, comments, blanks and invalid lines of each message.
function randomRecords(count, seed) {
  const { pick, number } = randomSource(seed);
  const comma = (text) => text.replace('.', ',');
  const minus = (text) => text.replaceAll('-', '\u2212');
  const quoted = (text) => `"${text.replaceAll('"', '""')}"`;
  const kinds = [
    () => `${number()}${pick([' ', '\t', ',', ';', ' , '])}${number()}`,
    () => `${comma(number())};${comma(number())}`,
    () => `${comma(number())}\t${comma(number())}`,
    () => `${quoted(comma(number()))},${quoted(number())}`,
    () => `${minus(number())}${pick([' ', ';'])}${minus(comma(number()))}`,
    () => `${quoted(pick(['a\nb', 'x\r\ny', 'say "hi"', 'a;b', '1\n2', '#x', '']))}` +
          `${pick([',', ';', ' '])}${number()}`,
    () => `${number()};${quoted(`${number()}\n`)}`,
    () => `${comma(number())}${pick([' ', ','])}${number()}`,
    () => pick(['', '   ', '# a comment', '#1 2', 'abc 1', '1 2 3', '1', '30\u00a010',
                'inf nan', '- -', '30x,10y', 'betta c', '\u200b1 2', '1\x012', '1e99 1',
                `${'7'.repeat(70)} 1`]),
  ];
  const records = [];
  for (let i = 0; i < count; ++i) records.push(`${pick(kinds)()}${pick(['\n', '\n', '\r\n'])}`);
  return Buffer.from(records.join(''));
}

let browser;
let server;
let page;
before(async () => {
  browser = await launch();
  server = await serveSite();
  page = await openPage(browser, server.base, 'table.html');
  await waitReady(page);
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function fillRange(values) {
  for (const [field, text] of Object.entries(values)) {
    await page.$eval(`#range-${field}`, (input, t) => { input.value = t; }, text);
  }
}

function assertSame(got, native, what) {
  assert.equal(got.status, native.status, `${what}: status`);
  assert.equal(got.messages, native.messages, `${what}: messages`);
  assert.ok(got.rows.equals(native.rows), `${what}: rows differ from zvalue-table's\n` +
            `page:   ${got.rows.toString().slice(0, 400)}\nnative: ${native.rows.toString().slice(0, 400)}`);
}

describe('the table page against zvalue-table', () => {
  for (const format of kFormats) {
    test(`every branch and outcome, ${format.name}`, async () => {
      const native = nativeTable(kCases, format.options);
      assert.equal(native.status, 1, 'the cases hold invalid lines');
      assertSame(await pageTable(page, kCases, format), native, format.name);
    });
  }

  for (const format of kFormats) {
    test(`10,000 random pairs, ${format.name}`, async () => {
      const input = randomPairs(10000, 21 + format.options.length);
      const native = nativeTable(input, format.options);
      assertSame(await pageTable(page, input, format), native, format.name);
    });
  }

  for (const format of kFormats) {
    test(`records: quotes, line breaks in cells, decimal commas, minus signs, ${format.name}`,
         async () => {
      const native = nativeTable(kRecords, format.options);
      assert.equal(native.status, 1, 'the records hold invalid ones');
      assertSame(await pageTable(page, kRecords, format), native, format.name);
    });
  }

  test('random records of every kind, and the tool\'s own output read back, in every format',
       async () => {
    const input = randomRecords(4000, 11);
    for (const format of kFormats) {
      const native = nativeTable(input, format.options);
      assertSame(await pageTable(page, input, format), native, format.name);
      // The output as the next input: each row taken as the row it is.
      const written = native.rows;
      const again = nativeTable(written, format.options);
      assert.ok(again.rows.equals(written), `${format.name}: the native round trip`);
      assertSame(await pageTable(page, written, format), again, `${format.name}, read back`);
    }
  });

  test('random records over several of the module\'s pieces', async () => {
    const input = randomRecords(30000, 12);
    assert.ok(input.length > 2 * kPieceBytes, `${input.length} bytes`);
    for (const format of [kFormats[0], kFormats[4]]) {
      assertSame(await pageTable(page, input, format), nativeTable(input, format.options),
                 format.name);
    }
  });

  test('a record over two of the module\'s pieces is one row, and the line numbers go on',
       async () => {
    const filler = '1 2\n'.repeat(Math.floor((kPieceBytes - 100) / 4));
    const record = `"a\n${'b\r\n'.repeat(100)}c";5\n`;
    const input = Buffer.from(`${filler}${record}30;0,5\nabc 1\n`);
    for (const format of [kFormats[0], kFormats[4]]) {
      const native = nativeTable(input, format.options);
      assert.equal(native.messages.split('\n').length, 3, native.messages);
      assertSame(await pageTable(page, input, format), native, format.name);
    }
  });

  test('a header passed over is noted under the result; data that only looks so is not',
       async () => {
    // The notes in the page's language, Russian.
    const cases = [
      { text: 'betta;c\n30;10\n', notes: ['zvalue-table: (стандартный ввод):1: заголовок: betta, c'],
        shown: ['строка 1 (пропущена): заголовок: betta, c'] },
      { text: '\n# pairs\n"Угол" , c\r\n30 10\n',
        notes: ['zvalue-table: (стандартный ввод):3: заголовок: Угол, c'],
        shown: ['строка 3 (пропущена): заголовок: Угол, c'] },
      { text: nativeTable('30 10\n', ['--csv']).rows.toString(),
        notes: ['zvalue-table: (стандартный ввод):1: заголовок: betta, c'],
        shown: ['строка 1 (пропущена): заголовок: betta, c'] },
      { text: '30x,10y\n', notes: [], shown: [] },
      { text: '0,5;1,5\n', notes: [], shown: [] },
      { text: 'inf nan\n', notes: [], shown: [] },
      { text: '30 10\nbetta c\n', notes: [], shown: [] },
    ];
    for (const { text, notes, shown } of cases) {
      await page.evaluate((t) => window.zvalueTablePage.setText(t), text);
      const got = await page.evaluate(async () => ({
        notes: (await window.zvalueTablePage.rowsOf({ csv: false, trace: false })).notes,
        shown: [...document.querySelectorAll('#notes li')].map((li) => li.textContent),
        visible: document.getElementById('notes').checkVisibility(),
      }));
      assert.deepEqual(got.notes, notes, text);
      assert.deepEqual(got.shown, shown, text);
      assert.equal(got.visible, shown.length > 0, text);
    }
  });

  test('pairs with decimal commas and minus signs are plotted where they lie', async () => {
    const lines = [];
    for (let i = -20; i <= 20; ++i) {
      const betta = String(i / 2);
      lines.push(i % 2 === 0 ? `${betta.replace('-', '\u2212')} 3` : `${betta.replace('.', ',')};3`);
    }
    const text = `${lines.join('\n')}\n`;
    await page.evaluate((t) => window.zvalueTablePage.setText(t), text);
    await page.select('#plot-axis', 'betta');
    const plot = await page.$eval('#plot svg', (svg) => ({
      ticks: [...svg.querySelectorAll('.x-tick')].map((t) => Number(t.dataset.value)),
      points: [...svg.querySelectorAll('.points .dots')]
        .reduce((n, d) => n + Number(d.dataset.count), 0),
      noValue: Number(svg.querySelector('.no-value')?.dataset.count || 0),
    }));
    const rows = nativeTable(Buffer.from(text)).rows.toString().trim().split('\n').slice(1);
    assert.equal(plot.points + plot.noValue, rows.length);
    assert.ok(plot.ticks.length >= 5 && plot.ticks.every((t) => t >= -10 && t <= 10),
              `ticks ${plot.ticks}`);
  });

  test('an empty input gives the header alone', async () => {
    for (const format of kFormats) {
      assertSame(await pageTable(page, Buffer.alloc(0), format), nativeTable('', format.options),
                 format.name);
    }
  });

  test('the downloads of a chosen file are the bytes zvalue-table prints', async () => {
    const folder = mkdtempSync(path.join(tmpdir(), 'zvalue-downloads-'));
    try {
      const file = path.join(folder, 'pairs.csv');
      writeFileSync(file, kCases);
      const downloads = path.join(folder, 'downloads');
      mkdirSync(downloads);
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow',
                                                          downloadPath: downloads });
      const chooser = await page.$('#file');
      await chooser.uploadFile(file);
      await page.waitForFunction(() => !document.getElementById('results').hidden &&
                                 document.getElementById('file-name').textContent !== '');
      for (const trace of [false, true]) {
        if ((await page.$eval('#trace', (box) => box.checked)) !== trace) await page.click('#trace');
        for (const [kind, options, ending] of [['tsv', [], '.tsv'], ['csv', ['--csv'], '.csv'],
          ['decimal-comma', ['--decimal-comma'], '-decimal-comma.csv']]) {
          const name = `pairs${trace ? '-trace' : ''}${ending}`;
          await page.click(`#download-${kind}`);
          const target = path.join(downloads, name);
          const until = Date.now() + kWaitMs;
          while (!readdirSync(downloads).includes(name) && Date.now() < until) {
            await new Promise((resolve) => setTimeout(resolve, 50));
          }
          const native = nativeTable(kCases, [...options, ...(trace ? ['--trace'] : [])]);
          assert.ok(readFileSync(target).equals(native.rows), `${name} differs`);
        }
      }
      // The invalid lines are marked in the shown table, each with its message.
      const marked = await page.$$eval('#rows tr.invalid', (rows) => rows.map((r) => r.title));
      const messages = nativeTable(kCases).messages.trim().split('\n');
      assert.equal(marked.length, messages.length);
      assert.match(marked[0], /^строка \d+: /);
      assert.ok(messages[0].endsWith(marked[0].replace(/^строка (\d+): /, ':$1: ')) ||
                messages[0].includes(marked[0].replace(/^строка \d+: /, '')));
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('a file dropped on the page is read as zvalue-table reads it', async () => {
    await page.evaluate(async (text) => {
      const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], 'dropped.tsv', { type: 'text/tab-separated-values' }));
      const drop = document.getElementById('drop');
      drop.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true,
                                                     cancelable: true }));
      drop.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true,
                                                 cancelable: true }));
    }, kCases.toString('base64'));
    await page.waitForFunction(() => document.getElementById('file-name').textContent
      .includes('dropped.tsv'));
    const got = await page.evaluate(async () => {
      const result = await window.zvalueTablePage.rowsOf({ csv: true, trace: false });
      return { rows: Array.from(result.rows), messages: result.messages, status: result.status };
    });
    const native = nativeTable(kCases, ['--csv']);
    assertSame({ rows: Buffer.from(got.rows), messages: got.messages.map((m) => `${m}\n`).join(''),
                 status: got.status }, native, 'dropped');
  });

  test('each range field is read as a line\'s number, with a message for each one refused',
       async () => {
    await page.$eval('#range', (details) => { details.open = true; });
    const kFields = ['from', 'to', 'step', 'fixed'];
    const cases = [
      { field: 'from', text: '-1,5', message: /^от: дробная часть отделяется точкой \(-1\.5\)$/ },
      { field: 'to', text: '1e', message: /^до: не число: 1e$/ },
      { field: 'step', text: '', message: /^шаг: пусто$/ },
      { field: 'fixed', text: 'abc', message: /^c: не число: abc$/ },
      { field: 'fixed', text: '#5', message: /^c: не число: #5$/ },
      { field: 'fixed', text: '1 2', message: /^c: не число: 1 2$/ },
      { field: 'from', text: '$10', message: /^от: не число: \$10$/ },
    ];
    for (const { field, text, message } of cases) {
      await fillRange({ from: '-90', to: '90', step: '1', fixed: '10', [field]: text });
      await page.$$eval('.field-errors li', (items) => items.forEach((li) => { li.textContent = ''; }));
      await page.click('#range-form button[type="submit"]');
      await page.waitForFunction((f) => document.getElementById(`range-${f}-error`).textContent,
                                 {}, field);
      const errors = await page.evaluate((fields) => fields.map((f) => [
        document.getElementById(`range-${f}-error`).textContent,
        document.getElementById(`range-${f}`).getAttribute('aria-invalid')]), kFields);
      errors.forEach(([error, invalid], i) => {
        if (kFields[i] === field) {
          assert.match(error, message, text);
          assert.equal(invalid, 'true');
        } else {
          assert.equal(error, '', `${kFields[i]} with ${field} = ${text}`);
        }
      });
    }
  });

  test('a range takes minus signs (U+2212) as the lines do', async () => {
    await page.$eval('#range', (details) => { details.open = true; });
    await fillRange({ from: '\u221210', to: '1e1', step: '5', fixed: '\u22123' });
    await page.click('#range-form button[type="submit"]');
    await page.waitForFunction(() => document.getElementById('summary').textContent
      .startsWith('Строк: 5,'));
    assert.deepEqual((await page.$eval('#pairs', (area) => area.value)).trim().split('\n'),
                     ['-10 \u22123', '-5 \u22123', '0 \u22123', '5 \u22123', '10 \u22123']);
    assert.match(await page.$eval('#summary', (p) => p.textContent), /^Строк: 5, из них неверных: 0/);
  });

  test('a range of betta with a fixed c, and the plot of it', async () => {
    await page.$eval('#range', (details) => { details.open = true; });
    // Exponents as the lines take them, and exact decimal steps.
    await fillRange({ from: '-3.6e2', to: '360', step: '5e-1', fixed: '1e1' });
    await page.click('#range-form button[type="submit"]');
    await page.waitForFunction(() => document.getElementById('summary').textContent.includes('1441'));
    const text = await page.$eval('#pairs', (area) => area.value);
    const lines = text.trim().split('\n');
    assert.equal(lines.length, 1441);
    assert.deepEqual([lines[0], lines[1], lines[720], lines[1440]],
                     ['-360 1e1', '-359.5 1e1', '0 1e1', '360 1e1']);
    const plot = await page.$eval('#plot svg', (svg) => ({
      points: [...svg.querySelectorAll('.points .dots')].reduce((n, d) => n + Number(d.dataset.count), 0),
      branches: [...svg.querySelectorAll('.points .dots')].map((d) => d.dataset.branch),
      noValue: Number(svg.querySelector('.no-value')?.dataset.count || 0),
      ticks: svg.querySelectorAll('.labels text').length,
      legend: svg.querySelector('.legend').textContent,
    }));
    const native = nativeTable(Buffer.from(text)).rows.toString();
    const none = native.split('\n').filter((row) => row.endsWith('Не существует')).length;
    assert.equal(plot.points + plot.noValue, 1441);
    assert.equal(plot.noValue, none);
    assert.deepEqual(plot.branches.sort(), ['equal', 'greater', 'smaller']);
    assert.ok(plot.ticks > 8);
    assert.match(plot.legend, /equal.*greater.*smaller.*нет значения.*вне диапазона/);
    if (screenshots) {
      mkdirSync(screenshots, { recursive: true });
      await page.screenshot({ path: path.join(screenshots, 'table.png'), fullPage: true });
    }
  });

  test('the plot fits the points with a z; marks further out sit at the edge', async () => {
    // One pair out of range far to the right, one without a value far to the left.
    const lines = ['1e38 1', '-1e30 -1e30'];
    for (let betta = -10; betta <= 10; betta += 0.5) lines.push(`${betta} 3`);
    await page.evaluate((text) => window.zvalueTablePage.setText(text), `${lines.join('\n')}\n`);
    await page.select('#plot-axis', 'betta');
    const plot = await page.$eval('#plot svg', (svg) => ({
      ticks: [...svg.querySelectorAll('.x-tick')].map((t) => Number(t.dataset.value)),
      beyond: svg.querySelector('.beyond').dataset.values.split(' ').map(Number),
      points: [...svg.querySelectorAll('.points .dots')].reduce((n, d) => n + Number(d.dataset.count), 0),
      offered: !document.getElementById('plot-log').hidden,
    }));
    const native = nativeTable(Buffer.from(`${lines.join('\n')}\n`)).rows.toString();
    const finite = native.trim().split('\n').slice(1).map((row) => row.split('\t'))
      .filter((cells) => /^-?\d+\.\d\d$/.test(cells[4])).map((cells) => Number(cells[0]));
    const [low, high] = [Math.min(...finite), Math.max(...finite)];
    assert.equal(plot.points, finite.length);
    assert.ok(plot.ticks.length >= 5, `ticks ${plot.ticks}`);
    for (const tick of plot.ticks) {
      assert.ok(tick >= low && tick <= high, `betta tick ${tick} outside ${low} … ${high}`);
    }
    assert.deepEqual(plot.beyond.sort((a, b) => a - b), [-1e30, 1e38]);
    assert.equal(plot.offered, false, 'no logarithmic scale for one decade');
    await page.$eval('#plot', (plotElement) => plotElement.scrollIntoView());
    if (screenshots) {
      mkdirSync(screenshots, { recursive: true });
      const section = await page.$('#plot-section');
      await section.screenshot({ path: path.join(screenshots, 'plot-fitted.png') });
    }
  });

  test('points over many decades are offered a symmetric logarithmic scale', async () => {
    const lines = [];
    for (let power = -3; power <= 30; ++power) lines.push(`${10 ** power} 1`, `${-(10 ** power)} 1`);
    await page.evaluate((text) => window.zvalueTablePage.setText(text), `${lines.join('\n')}\n`);
    assert.equal(await page.$eval('#plot-log', (span) => span.hidden), false);
    const linear = await page.$$eval('.x-tick', (ticks) => ticks.map((t) => Number(t.dataset.value)));
    await page.click('#log-x');
    const logarithmic = await page.$$eval('.x-tick', (ticks) => ticks.map((t) => Number(t.dataset.value)));
    // Linear, the ticks are all among the largest values; logarithmic, powers of ten from the
    // smallest to the largest.
    assert.ok(linear.every((t) => t === 0 || Math.abs(t) >= 1e17), `linear ${linear}`);
    assert.ok(logarithmic.some((t) => Math.abs(t) >= 1e15) &&
              logarithmic.some((t) => t !== 0 && Math.abs(t) <= 1) &&
              logarithmic.every((t) => t === 0 || Number.isInteger(Math.log10(Math.abs(t)))),
              `logarithmic ${logarithmic}`);
    const xs = await page.$$eval('.x-tick', (ticks) => ticks.map((t) => Number(t.getAttribute('x'))));
    assert.ok(xs.every((x, i) => i === 0 || x > xs[i - 1]), 'ticks in order');
    await page.click('#log-x');
  });

  // Their times beside the native program's are measured by make web-bench.
  test('100,000 rows, plain, CSV and trace', async () => {
    const input = randomPairs(100000, 7);
    for (const format of [kFormats[0], kFormats[1], kFormats[2]]) {
      assertSame(await pageTable(page, input, format), nativeTable(input, format.options),
                 format.name);
    }
  });

  test('a large paste goes to the calculation, with a note offering the file chooser',
       async () => {
    const input = randomPairs(100000, 5);
    assert.ok(input.length > 1 << 20);
    await page.evaluate((text) => {
      const transfer = new DataTransfer();
      transfer.setData('text/plain', text);
      document.getElementById('pairs').dispatchEvent(new ClipboardEvent('paste', {
        clipboardData: transfer, bubbles: true, cancelable: true }));
    }, input.toString());
    await page.waitForFunction(() => document.getElementById('summary').textContent
      .startsWith('Строк: 100000,'));
    const note = await page.evaluate(() => ({
      shown: !document.getElementById('paste-note').hidden,
      text: document.getElementById('paste-text').textContent,
      area: document.getElementById('pairs').value,
    }));
    assert.equal(note.shown, true);
    assert.match(note.text, new RegExp(`^Вставлено ${input.length} байт`));
    assert.equal(note.area, '');
    const chooser = page.waitForFileChooser();
    await page.click('#paste-choose');
    await chooser;
    const got = await page.evaluate(async () => {
      const result = await window.zvalueTablePage.rowsOf({ csv: false, trace: false });
      return Array.from(result.rows.subarray(0, 2000));
    });
    assert.ok(Buffer.from(got).equals(nativeTable(input).rows.subarray(0, 2000)));
  });

  // How long the page may take for them: idle they take 3 to 4 s. Its longest task and the
  // time are measured by make web-bench.
  const kRowsWithinMs = 10 * 60000;

  test('8 million rows from a file: 1,000 shown, the plot thinned, a small heap', async () => {
    // The page's own thread never holds the rows: the worker reads the file and gives the
    // page the counts, 1,000 rows, the thinned plot and blobs. Its JS heap stays below this.
    const kHeapBound = 32 << 20;
    const kRows = 8000000;
    // What the tests before left behind is no part of it.
    await (await page.createCDPSession()).send('HeapProfiler.collectGarbage');
    const folder = mkdtempSync(path.join(tmpdir(), 'zvalue-large-'));
    try {
      const block = Buffer.from(Array.from({ length: 1000 }, (_, i) =>
        `${(i - 500) / 4} ${(i % 37) - 18}\n`).join(''));
      const file = path.join(folder, 'large.txt');
      writeFileSync(file, Buffer.concat(Array(kRows / 1000).fill(block)));
      if (await page.$eval('#trace', (box) => box.checked)) await page.click('#trace');
      // The plot shown before, to tell when the new one has come, after the rows.
      await page.evaluate(() => { window.plotBefore = document.querySelector('#plot svg'); });
      const started = Date.now();
      await (await page.$('#file')).uploadFile(file);
      let heap = 0;
      while (!(await page.$eval('#summary', (p, n) => p.textContent.startsWith(`Строк: ${n},`),
                                kRows))) {
        heap = Math.max(heap, (await page.metrics()).JSHeapUsedSize);
        assert.ok(Date.now() - started < kRowsWithinMs, 'the rows never came');
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      await page.waitForFunction(() => {
        const svg = document.querySelector('#plot svg');
        return svg !== null && svg !== window.plotBefore;
      });
      heap = Math.max(heap, (await page.metrics()).JSHeapUsedSize);
      assert.ok(heap < kHeapBound, `heap ${heap}`);
      assert.equal(await page.$$eval('#rows tbody tr', (rows) => rows.length), 1000);
      assert.match(await page.$eval('#rows-note', (p) => p.textContent), /1000 строк из 8000000/);
      const plotted = await page.$$eval('#plot .points path', (paths) =>
        paths.reduce((n, p) => n + Number(p.dataset.count), 0));
      assert.ok(plotted > 4000 && plotted <= 8000, `${plotted} points`);
      await page.evaluate(() => window.zvalueTablePage.setText(''));
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('a long run shows its progress, and the page answers meanwhile', async () => {
    if (!(await page.$eval('#trace', (box) => box.checked))) await page.click('#trace');
    // As a file gives it, not through the text area.
    const input = randomPairs(300000, 3).toString('base64');
    const running = page.evaluate((text) => window.zvalueTablePage.setBytes(
      Uint8Array.from(atob(text), (c) => c.charCodeAt(0))), input);
    // Looked at on every change of the page, so that a short showing is seen too.
    await page.waitForFunction(() => !document.getElementById('progress').hidden,
                               { polling: 'mutation' });
    // The page's own thread is free while the worker computes.
    assert.equal(await page.evaluate(() => 6 * 7), 42);
    await running;
    await page.waitForFunction(() => document.getElementById('progress').hidden);
    assert.match(await page.$eval('#summary', (p) => p.textContent), /Строк: 300000/);
  });

  test('no request left the site', () => {
    assert.deepEqual(page.outside, []);
    assert.deepEqual(page.errors, []);
  });
});

describe('the site from disk and as a module', () => {
  test('table.html opened as a file computes the same rows', async () => {
    const local = await openPage(browser, siteFileBase, 'table.html');
    await waitReady(local);
    for (const format of kFormats) {
      assertSame(await pageTable(local, kCases, format), nativeTable(kCases, format.options),
                 format.name);
    }
    assert.deepEqual(local.outside, []);
    assert.deepEqual(local.errors, []);
    await local.close();
  });

  test('the module\'s messages are in the language asked for, from zvalue-table\'s catalog',
       async () => {
    const input = 'abc 1\n1,5;2\n';
    const got = await page.evaluate(async (text) => {
      const zvalue = await import('./zvalue.mjs');
      const loaded = await zvalue.load();
      const bytes = new TextEncoder().encode(text);
      const messagesIn = (language) => {
        let messages = '';
        loaded.tableBytes(bytes, { language, onMessage: (line) => { messages += `${line}\n`; } });
        return messages;
      };
      return { ru: messagesIn('ru'), ruRu: messagesIn('ru-RU'), en: messagesIn('en'),
               none: messagesIn(''), de: messagesIn('de') };
    }, input);
    const russian = nativeTable(input).messages;
    assert.match(russian, /\(стандартный ввод\):1: betta не является числом: abc 1\n/);
    assert.equal(got.ru, russian);
    assert.equal(got.ruRu, russian);
    const english = nativeTable(input, [], 'en').messages;
    assert.match(english, /^zvalue-table: \(standard input\):1: betta is not a number: abc 1\n/);
    for (const language of ['en', 'none', 'de']) assert.equal(got[language], english, language);
  });

  test('zvalue.mjs: load().table and evaluate give what zvalue-table and the dialogue give',
       async () => {
    const got = await page.evaluate(async (text) => {
      const zvalue = await import('./zvalue.mjs');
      const loaded = await zvalue.load();
      return {
        plain: loaded.table(text, {}),
        csv: loaded.table(text, { csv: true }),
        trace: loaded.table(text, { trace: true }),
        comma: loaded.table(text, { decimalComma: true, trace: true }),
        rows: await Promise.all([['30', '10'], ['0', '0'], ['1e38', '1'], ['3,5', '1'],
                                 ['  30  ', '10 20'], ['', '1']]
          .map(([b, c]) => zvalue.evaluate(b, c))),
      };
    }, '30 10\n1 1\n-5 3\nabc 1\n0 0\n0,5;1\n');
    const input = '30 10\n1 1\n-5 3\nabc 1\n0 0\n0,5;1\n';
    assert.equal(got.plain, nativeTable(input).rows.toString());
    assert.equal(got.csv, nativeTable(input, ['--csv']).rows.toString());
    assert.equal(got.trace, nativeTable(input, ['--trace']).rows.toString());
    assert.equal(got.comma, nativeTable(input, ['--decimal-comma', '--trace']).rows.toString());
    assert.deepEqual(got.rows, ['Значение z= -85.31', 'Не существует', 'Вне диапазона',
                                'Неверный формат числа', 'Значение z= -85.31',
                                'Неверный формат числа']);
    assert.deepEqual(page.outside, []);
  });

  test('the self-check in the browser gives the committed digest', async () => {
    const bytes = readFileSync(selfcheckModule).toString('base64');
    const digest = await page.evaluate(async (text) => {
      const { instance } = await WebAssembly.instantiate(zvalueApi.bytesOfBase64(text), {});
      instance.exports._initialize();
      const at = instance.exports.zv_selfcheck();
      return new TextDecoder().decode(new Uint8Array(instance.exports.memory.buffer, at, 16));
    }, bytes);
    assert.equal(digest, 'ff90b2272b40c78b');
  });
});
