// The site as people use it, in headless Chromium: the page's words in Russian and English,
// chosen and remembered; the installed site working offline once the server has stopped; its
// sizes within their budgets.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { newPage, openPage, screenshots, serveSite, sharedBrowser, site, waitReady }
  from './browser.mjs';

const shared = sharedBrowser();

async function shot(page, name) {
  if (!screenshots) return;
  mkdirSync(screenshots, { recursive: true });
  await page.screenshot({ path: path.join(screenshots, name), fullPage: true });
}

// The page's own words as the reader meets them: the text of every element outside the
// program's own texts (the terminal and what a screen reader hears of it, the rows, and what
// is marked Russian), with the labels, the title and the description. Run in the page.
function ownWordsOfPage() {
  const skip = (node) => node.parentElement
    .closest('#terminal, #spoken, #rows, #messages, body [lang="ru"]');
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  const texts = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent.trim();
    if (text && !skip(node) && node.parentElement.checkVisibility()) texts.push(text);
  }
  for (const element of document.querySelectorAll('[aria-label]')) {
    if (!element.closest('#terminal .xterm')) texts.push(element.getAttribute('aria-label'));
  }
  texts.push(document.title, document.querySelector('meta[name="description"]').content);
  return texts;
}

const ownWords = (page) => page.evaluate(ownWordsOfPage);

// A run of each page that brings out the words the scripts write.
const kPages = {
  'index.html': async (page) => {
    await page.waitForFunction(() => document.body.dataset.running === 'true');
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.type('abc');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.status === '1');
  },
  'table.html': async (page) => {
    await waitReady(page);
    await page.evaluate(() => window.zvalueTablePage.setText(
      'betta;c\n30 10\n0 0\n1e38 1\nabc 1\n'));
  },
};

const cyrillic = /[\u0400-\u04ff]/;

describe('one language at a time', () => {
  for (const [file, bringOut] of Object.entries(kPages)) {
    test(`${file}: the switch changes every word of the page's own, and is remembered`,
         async () => {
      const context = await shared.browser.createBrowserContext();
      const page = await openPage(context, shared.server.base, file);
      await bringOut(page);
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'ru');
      const russian = await ownWords(page);
      await shot(page, file.replace('.html', '-ru.png'));
      await page.click('#language');
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
      if (file === 'table.html') {
        // The module's words come with the result computed again in English.
        await page.waitForFunction(() => document.getElementById('results').dataset.language === 'en');
      }
      // The table page shows its result again in tasks of its own, and asks the worker for the
      // module's notes in English; a word still Russian when the wait is over fails below.
      await page.waitForFunction(`!(${ownWordsOfPage})().some((text) => ${cyrillic}.test(text))`)
        .catch(() => {});
      const english = await ownWords(page);
      await shot(page, file.replace('.html', '-en.png'));
      const leftRussian = english.filter((text) => cyrillic.test(text));
      assert.deepEqual(leftRussian, [], 'Russian words left in English');
      assert.ok(russian.filter((text) => cyrillic.test(text)).length > 5);
      assert.ok(english.length >= russian.length - 1, 'as many words in English');
      // The program's own texts stay as it writes them.
      if (file === 'index.html') {
        const row = await page.evaluate(() => window.zvalueDialoguePage.screen()[0]);
        assert.equal(row, 'Введите угол betta= abc');
        assert.equal(await page.$eval('#program-legend', (l) => l.checkVisibility()), true);
      } else {
        const z = await page.$$eval('#rows td:nth-child(5)', (cells) => cells.map((c) => c.textContent));
        assert.deepEqual(z, ['-85.31', 'Не существует', 'Вне диапазона', '']);
        assert.match(await page.$eval('#summary', (p) => p.textContent), /^Rows: 4, invalid: 1/);
        // The note keeps the program's words; the page's own around them are English.
        assert.equal(await page.$eval('#notes', (list) => list.textContent),
                     'line 1 (passed over): header: betta, c');
      }
      // Remembered: English again after a reload, although the shared.browser prefers Russian.
      await page.reload({ waitUntil: 'load' });
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
      await page.click('#language');
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'ru');
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  }

  test('the first visit follows the browser\'s languages, else Russian', async () => {
    const cases = [
      { languages: ['en-GB', 'en'], expected: 'en' },
      { languages: ['de-DE', 'en-US'], expected: 'en' },
      { languages: ['de-DE', 'fr'], expected: 'ru' },
      { languages: ['ru-RU'], expected: 'ru' },
    ];
    for (const { languages, expected } of cases) {
      const context = await shared.browser.createBrowserContext();
      const page = await openPage(context, shared.server.base, 'table.html', { languages });
      assert.equal(await page.evaluate(() => document.documentElement.lang), expected,
                   languages.join(', '));
      await context.close();
    }
  });
});

describe('the legends', () => {
  test('in both languages they name every answer of the program, with both causes of no value',
       async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await openPage(context, shared.server.base, 'index.html');
    await page.waitForFunction(() => document.body.dataset.running === 'true');
    // What the program answers, and why: x = 0, betta² + x = 0 (-2 and -2), out of the range.
    const answers = await page.evaluate(async () => {
      const tables = await zvalueApi.tables(await zvalueApi.compile());
      return [['0', '0'], ['-2', '-2'], ['1e38', '1'], ['1.2.3', '1']]
        .map(([betta, c]) => tables.evaluate(betta, c));
    });
    assert.deepEqual(answers, ['Не существует', 'Не существует', 'Вне диапазона',
                               'Неверный формат числа']);
    const table = await openPage(context, shared.server.base, 'table.html');
    for (const language of ['ru', 'en']) {
      if (await page.evaluate(() => document.documentElement.lang) !== language) {
        // The page is behind the table's, where a click of the mouse would wait for it.
        await page.$eval('#language', (button) => button.click());
        await table.reload({ waitUntil: 'load' });
      }
      // The table's legend comes with a result.
      await waitReady(table);
      await table.evaluate(() => window.zvalueTablePage.setText('-2 -2\n'));
      const legend = await page.$eval('#program-legend', (element) => ({
        shown: element.checkVisibility(),
        terms: [...element.querySelectorAll('dt')].map((dt) => dt.textContent),
        meanings: [...element.querySelectorAll('dd')].map((dd) => dd.textContent),
      }));
      assert.equal(legend.shown, true, language);
      assert.deepEqual(legend.terms, ['Введите угол betta=', 'Введите число с=', 'Значение z=',
                                      'Не существует', 'Вне диапазона', 'Неверный формат числа']);
      const noValue = legend.meanings[legend.terms.indexOf('Не существует')];
      for (const cause of ['x = 0', 'betta² + x = 0', '-2']) {
        assert.ok(noValue.includes(cause), `${language}: ${noValue} lacks ${cause}`);
      }
      const zLegend = await table.$eval('#z-legend', (element) => ({
        shown: element.checkVisibility(), text: element.textContent }));
      assert.equal(zLegend.shown, true, language);
      for (const part of ['Не существует', 'x = 0', 'betta² + x = 0', 'Вне диапазона']) {
        assert.ok(zLegend.text.includes(part), `${language}: ${zLegend.text} lacks ${part}`);
      }
    }
    assert.equal(await table.evaluate(() => document.documentElement.lang), 'en');
    assert.deepEqual([...page.errors, ...table.errors], []);
    await context.close();
  });
});

describe('the keyboard', () => {
  test('every control of the table page is labelled and reached with Tab', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await openPage(context, shared.server.base, 'table.html');
    await kPages['table.html'](page);
    await page.$eval('#range', (details) => { details.open = true; });
    const controls = await page.$$eval('input, select, textarea, button, summary', (all) => all
      .filter((c) => c.checkVisibility() || c.type === 'file')
      .map((c) => ({ id: c.id || `${c.name}=${c.value}` || c.textContent.trim(),
                     label: c.labels?.[0]?.textContent.trim() || c.getAttribute('aria-label') ||
                       c.textContent.trim() })));
    const reached = new Set();
    for (let i = 0; i < controls.length * 2 + 5; ++i) {
      await page.keyboard.press('Tab');
      reached.add(await page.evaluate(() => {
        const c = document.activeElement;
        return c.id || `${c.name}=${c.value}` || c.textContent.trim();
      }));
    }
    for (const control of controls) {
      assert.ok(control.label, `${control.id} has no label`);
      // One radio button of a group is reached; the arrows choose among them.
      if (control.id.startsWith('vary=') && control.id !== 'vary=betta') continue;
      assert.ok(reached.has(control.id), `${control.id} is not reached with Tab`);
    }
    await context.close();
  });
});

describe('loading', () => {
  test('served, the module and the terminal load after the first paint, once, as files',
       async () => {
    const cases = [
      { file: 'index.html', later: ['zvalue.wasm', 'xterm/xterm.js', 'xterm/xterm.css'] },
      { file: 'table.html', later: ['zvalue.wasm'] },
    ];
    for (const { file, later } of cases) {
      const context = await shared.browser.createBrowserContext();
      const page = await openPage(context, shared.server.base, file);
      await kPages[file](page);
      const loads = await page.evaluate(() => ({
        paint: performance.getEntriesByName('first-contentful-paint')[0].startTime,
        resources: performance.getEntriesByType('resource').map((entry) => ({
          name: new URL(entry.name).pathname.slice(1), start: entry.startTime })),
      }));
      for (const name of later) {
        const fetched = loads.resources.filter((r) => r.name === name);
        assert.equal(fetched.length, 1, `${file}: ${name} fetched ${fetched.length} times`);
        assert.ok(fetched[0].start >= loads.paint, `${file}: ${name} before the first paint`);
      }
      assert.deepEqual(loads.resources.filter((r) => r.name === 'zvalue-wasm.js'), [],
                       'the base64 copy is for pages opened from disk');
      assert.deepEqual(loads.resources.filter((r) => r.name.startsWith('zvalue-plain')), [],
                       'the plain module is for engines without SIMD128');
      assert.deepEqual(page.errors, []);
      await context.close();
    }
  });
});

describe('installed and offline', () => {
  test('served, the site installs, and after the server stops it reloads and computes',
       async () => {
    // Its own server, an origin of its own; the browser's own profile, where a site installs.
    const own = await serveSite();
    const page = await newPage(shared.browser);
    await page.goto(`${own.base}index.html`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.body.dataset.running === 'true');
    const { cache, modules } = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const names = await caches.keys();
      const files = (await (await caches.open(names[0])).keys())
        .map((request) => new URL(request.url).pathname.slice(1));
      return { cache: names.join(' '), modules: files.filter((file) => file.endsWith('.wasm')) };
    });
    assert.match(cache, /^zvalue \/ \d+\.\d+\.\d+-[0-9a-f]{12}$/);
    // The module this engine runs; zvalue-plain.wasm is for engines without SIMD128.
    assert.deepEqual(modules, ['zvalue.wasm']);
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    own.close();
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => document.body.dataset.running === 'true');
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.type('30\r10\r');
    await page.waitForFunction(() => window.zvalueDialoguePage.screen()[2] === 'Значение z= -85.31');
    await page.goto(`${own.base}table.html`, { waitUntil: 'load' });
    await waitReady(page);
    await page.evaluate(() => window.zvalueTablePage.setText('30 10\n'));
    assert.match(await page.$eval('#rows tbody', (body) => body.textContent), /-85\.31/);
    await page.close();
  });
  test('two copies of the site on one origin keep their own caches, and each drops only its '
       + 'own older ones', async () => {
    // The copy in b/ as another version: the same files under a worker that names another
    // version (a worker whose text changes is installed anew).
    let bVersion = 'other';
    const served = (folder, name, bytes) => (folder !== '/b/' || name !== 'service-worker.js'
      ? bytes
      : bytes.toString().replace("const kVersion = '", `const kVersion = '${bVersion}-`));
    const own = await serveSite({ folders: ['/a/', '/b/'], served });
    const page = await newPage(shared.browser);
    try {
      const cacheNames = () => page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        return (await caches.keys()).sort();
      });
      const named = (folder, version) => new RegExp(
        `^zvalue /${folder}/ ${version}\\d+\\.\\d+\\.\\d+-[0-9a-f]{12}$`);
      // Visits a copy, and waits until the caches are those named (sorted).
      const waitNames = async (url, expected) => {
        await page.goto(url, { waitUntil: 'load' });
        await page.waitForFunction(async (sources) => {
          const keys = (await caches.keys()).sort();
          return navigator.serviceWorker.controller !== null && keys.length === sources.length &&
            keys.every((key, i) => new RegExp(sources[i]).test(key));
        }, {}, expected.map((pattern) => pattern.source)).catch(() => {});
        const names = await cacheNames();
        assert.equal(names.length, expected.length, names.join(', '));
        expected.forEach((pattern, i) => assert.match(names[i], pattern));
      };
      await waitNames(`${own.base}a/index.html`, [named('a', '')]);
      await waitNames(`${own.base}b/table.html`, [named('a', ''), named('b', 'other-')]);
      // A newer version of b replaces b's cache and leaves a's.
      bVersion = 'newer';
      await waitNames(`${own.base}b/index.html`, [named('a', ''), named('b', 'newer-')]);
      own.close();
      await page.goto(`${own.base}a/table.html`, { waitUntil: 'load' });
      await waitReady(page);
      await page.evaluate(() => window.zvalueTablePage.setText('30 10\n'));
      assert.match(await page.$eval('#rows tbody', (body) => body.textContent), /-85\.31/);
      await page.goto(`${own.base}b/index.html`, { waitUntil: 'load' });
      await page.waitForFunction(() => document.body.dataset.running === 'true');
      await page.focus('.xterm-helper-textarea');
      await page.keyboard.type('30\r10\r');
      await page.waitForFunction(() => window.zvalueDialoguePage.screen()[2] === 'Значение z= -85.31');
    } finally {
      own.close();
      await page.close();
    }
  });
});

describe('sizes', () => {
  test('the modules, the site and what a page loads before its first paint stay in budget', () => {
    const size = (name) => statSync(path.join(site, name)).size;
    const own = readdirSync(site).filter((name) => statSync(path.join(site, name)).isFile());
    // An engine loads one of the two modules, zvalue.wasm where it has SIMD128 and
    // zvalue-plain.wasm where it has not, as a file or, from disk, as its base64 copy; so the
    // site is counted for each, without the other module and its copy.
    const withModule = (name, other) => ({
      what: `the site without the terminal library, with ${name}`,
      bytes: own.filter((file) => file !== `${other}.wasm` && file !== `${other}-wasm.js`)
        .reduce((sum, file) => sum + size(file), 0),
    });
    const budgets = [
      { what: 'zvalue.wasm', bytes: size('zvalue.wasm'), budget: 200000 },
      { what: 'zvalue-plain.wasm', bytes: size('zvalue-plain.wasm'), budget: 200000 },
      // With the module's Russian catalog of the table's messages and the code that reads it,
      // 19 KB with the base64 copy (docs/translations.md), and the table session that the
      // module's table feeds, 7 KB with the copy; the notes on grouped digits in both
      // languages, and the page kept hidden until its words are set, 2 KB; the table's rows
      // of pairs waiting in blocks for the batch evaluation, and the form of the evaluation
      // that it runs, 10 KB with the copy; the terminal fitted to its place, in the module and
      // the page, 3 KB with the copy, and the legends in both languages 2 KB; the console's
      // following of a screen that changes its size (the cursor query, its learned wait and
      // the redraw of a line), which the fitted terminal needs as a Unix terminal does, 11 KB
      // with the copy; the choice between the two modules, in the page's script and in the
      // service worker, 1 KB.
      { ...withModule('zvalue-plain.wasm', 'zvalue'), budget: 455000 },
      // The same with the batch's SIMD128 lanes: 24 KB more module, 32 KB more copy; and the
      // lanes' forms that write the C library's four arrays and round its binary64 operands,
      // which the lanes' one routine holds though the page's table takes the answers, 1.4 KB,
      // 3 KB with the copy.
      { ...withModule('zvalue.wasm', 'zvalue-plain'), budget: 516000 },
      ...['index.html', 'table.html'].map((page) => ({
        what: `${page} before its first paint`,
        bytes: [page, 'style.css', 'site.js'].reduce((sum, name) => sum + size(name), 0),
        budget: 32000 })),
    ];
    for (const { what, bytes, budget } of budgets) {
      console.log(`# ${what}: ${bytes} bytes (budget ${budget})`);
      assert.ok(bytes <= budget, `${what}: ${bytes} bytes, over ${budget}`);
    }
  });
});
