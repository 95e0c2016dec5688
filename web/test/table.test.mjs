// The table page and zvalue.mjs in headless Chromium against the native zvalue-table: the same
// bytes, messages and status for a table of every branch and outcome and for random pairs, in
// every format; the downloads; the self-check; the site from disk; the time of 100,000 rows.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launch, nativeTable, openPage, pageTable, screenshots, selfcheckModule, serveSite,
         siteFileBase, waitReady } from './browser.mjs';

const kFormats = [
  { name: 'plain', csv: false, trace: false, options: [] },
  { name: 'CSV', csv: true, trace: false, options: ['--csv'] },
  { name: 'trace', csv: false, trace: true, options: ['--trace'] },
  { name: 'CSV trace', csv: true, trace: true, options: ['--csv', '--trace'] },
];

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

// Random pairs as people write them: integers, decimals, exponents, equal pairs, the usual
// separators.
function randomPairs(count, seed) {
  let state = seed >>> 0;
  const random = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
  const pick = (list) => list[Math.floor(random() * list.length)];
  const number = () => {
    const sign = random() < 0.4 ? '-' : '';
    switch (pick(['int', 'decimal', 'exponent', 'small'])) {
      case 'int': return sign + Math.floor(random() * 2000);
      case 'decimal': return sign + (random() * 1000).toFixed(Math.floor(random() * 7));
      case 'exponent': return `${sign}${(random() * 10).toFixed(3)}e${Math.floor(random() * 80 - 40)}`;
      default: return sign + (random() * 2).toFixed(9);
    }
  };
  const lines = [];
  for (let i = 0; i < count; ++i) {
    const betta = number();
    const c = random() < 0.1 ? betta : number();
    lines.push(`${betta}${pick([' ', '\t', ',', ';', ' , ', '  '])}${c}`);
  }
  return Buffer.from(`${lines.join('\n')}\n`);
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
        for (const csv of [false, true]) {
          const name = `pairs${trace ? '-trace' : ''}.${csv ? 'csv' : 'tsv'}`;
          await page.click(csv ? '#download-csv' : '#download-tsv');
          const target = path.join(downloads, name);
          for (let i = 0; i < 100 && !readdirSync(downloads).includes(name); ++i) {
            await new Promise((resolve) => setTimeout(resolve, 50));
          }
          const native = nativeTable(kCases, [...(csv ? ['--csv'] : []), ...(trace ? ['--trace'] : [])]);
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

  test('a range of betta with a fixed c, and the plot of it', async () => {
    await page.$eval('#range', (details) => { details.open = true; });
    const fill = async (id, text) => {
      await page.$eval(id, (input) => { input.value = ''; });
      await page.type(id, text);
    };
    await fill('#range-from', '-1,5');
    await page.click('#range-form button[type="submit"]');
    assert.match(await page.$eval('#range-error', (p) => p.textContent), /точкой/);
    await fill('#range-from', '-360');
    await fill('#range-to', '360');
    await fill('#range-step', '0.5');
    await fill('#range-fixed', '10');
    await page.click('#range-form button[type="submit"]');
    await page.waitForFunction(() => document.getElementById('summary').textContent.includes('1441'));
    const text = await page.$eval('#pairs', (area) => area.value);
    const lines = text.trim().split('\n');
    assert.equal(lines.length, 1441);
    assert.deepEqual([lines[0], lines[1], lines[720], lines[1440]],
                     ['-360 10', '-359.5 10', '0 10', '360 10']);
    const plot = await page.$eval('#plot svg', (svg) => ({
      points: svg.querySelectorAll('.points circle').length,
      branches: [...new Set([...svg.querySelectorAll('.points circle')].map((c) => c.dataset.branch))],
      noValue: svg.querySelectorAll('.no-value').length,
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

  test('100,000 rows against the native time (measured, not asserted)', async () => {
    const input = randomPairs(100000, 7);
    // Each twice: the first run of the page's module includes the browser's compiling it to
    // its faster tier.
    for (const format of [kFormats[0], kFormats[1], kFormats[2]]) {
      for (const round of ['first', 'again']) {
        const started = process.hrtime.bigint();
        const native = nativeTable(input, format.options);
        const nativeSeconds = Number(process.hrtime.bigint() - started) / 1e9;
        const got = await pageTable(page, input, format);
        assertSame(got, native, format.name);
        console.log(`# 100,000 rows ${format.name}, ${round}: page ${got.seconds.toFixed(3)} s ` +
                    `(${got.waited.toFixed(3)} s with the worker's messages), ` +
                    `native ${nativeSeconds.toFixed(3)} s, ` +
                    `${(got.seconds / nativeSeconds).toFixed(2)} times`);
      }
    }
  });

  test('a long run shows its progress, and the page answers meanwhile', async () => {
    if (!(await page.$eval('#trace', (box) => box.checked))) await page.click('#trace');
    // As a file gives it, not through the text area.
    const input = randomPairs(300000, 3).toString('base64');
    const running = page.evaluate((text) => window.zvalueTablePage.setBytes(
      Uint8Array.from(atob(text), (c) => c.charCodeAt(0))), input);
    await page.waitForFunction(() => !document.getElementById('progress').hidden,
                               { timeout: 10000 });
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

  test('zvalue.mjs: load().table and evaluate give what zvalue-table and the dialogue give',
       async () => {
    const got = await page.evaluate(async (text) => {
      const zvalue = await import('./zvalue.mjs');
      const loaded = await zvalue.load();
      return {
        plain: loaded.table(text, {}),
        csv: loaded.table(text, { csv: true }),
        trace: loaded.table(text, { trace: true }),
        rows: await Promise.all([['30', '10'], ['0', '0'], ['1e38', '1'], ['3,5', '1'],
                                 ['  30  ', '10 20'], ['', '1']]
          .map(([b, c]) => zvalue.evaluate(b, c))),
      };
    }, '30 10\n1 1\n-5 3\nabc 1\n0 0\n');
    const input = '30 10\n1 1\n-5 3\nabc 1\n0 0\n';
    assert.equal(got.plain, nativeTable(input).rows.toString());
    assert.equal(got.csv, nativeTable(input, ['--csv']).rows.toString());
    assert.equal(got.trace, nativeTable(input, ['--trace']).rows.toString());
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
