// The dialogue page in headless Chromium: keys typed into its terminal, its screen read back.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { openPage, screenshots, sharedBrowser, siteFileBase } from './browser.mjs';

const kBettaPrompt = 'Введите угол betta= ';
const kCPrompt = 'Введите число с= ';

const shared = sharedBrowser();

async function dialoguePage(base = shared.server.base, viewport = undefined) {
  const page = await openPage(shared.browser, base, 'index.html', { viewport });
  await page.waitForFunction(() => document.body.dataset.running === 'true');
  await waitForRow(page, 0, kBettaPrompt);
  await page.focus('.xterm-helper-textarea');
  return page;
}

const screen = (page) => page.evaluate(() => window.zvalueDialoguePage.screen());

// The screen's rows come without the blanks at their ends. A row that never comes fails by
// what the row shows instead, once the page's wait (kWaitMs, browser.mjs) is over.
async function waitForRow(page, row, full) {
  const text = full.trimEnd();
  try {
    await page.waitForFunction((r, t) => window.zvalueDialoguePage.screen()[r] === t, {}, row,
                               text);
  } catch {
    assert.equal((await screen(page))[row], text, `row ${row + 1}`);
  }
}

async function waitForEnd(page) {
  await page.waitForFunction(() => document.body.dataset.status !== '');
  return page.evaluate(() => ({ status: Number(document.body.dataset.status),
                                notice: document.getElementById('notice').hidden ? null
                                  : document.getElementById('notice-text').textContent }));
}

// Keys as puppeteer names them: text, or ['Control', 'KeyD'], or 'Enter' and the like.
async function press(page, ...keys) {
  for (const key of keys) {
    if (Array.isArray(key)) {
      await page.keyboard.down(key[0]);
      await page.keyboard.press(key[1]);
      await page.keyboard.up(key[0]);
    } else if (/^[A-Z][A-Za-z0-9]+$/.test(key)) {
      await page.keyboard.press(key);
    } else {
      await page.keyboard.type(key);
    }
  }
}

function noStrayRequests(page) {
  assert.deepEqual(page.outside, [], 'requests outside the site');
  assert.deepEqual(page.errors, [], 'script errors');
}

describe('the dialogue page', () => {
  test('30 and 10 give -85.31, and a key ends the run with a notice outside the terminal',
       async () => {
    const page = await dialoguePage();
    await press(page, '30', 'Enter');
    await waitForRow(page, 1, kCPrompt);
    await press(page, '10', 'Enter');
    await waitForRow(page, 2, 'Значение z= -85.31');
    const rows = await screen(page);
    assert.deepEqual(rows.slice(0, 4), [`${kBettaPrompt}30`, `${kCPrompt}10`,
                                        'Значение z= -85.31', '']);
    assert.deepEqual(await page.evaluate(() => window.zvalueDialoguePage.cursor()), [3, 0]);
    if (screenshots) {
      mkdirSync(screenshots, { recursive: true });
      await page.screenshot({ path: path.join(screenshots, 'index.png'), fullPage: true });
    }
    const beforeKey = await page.evaluate(() => document.body.dataset.status);
    assert.equal(beforeKey, '', 'the run waits for a key after the result');
    await press(page, 'x');
    const end = await waitForEnd(page);
    assert.equal(end.status, 0);
    assert.match(end.notice, /Работа окончена\. Новый запуск/);
    assert.deepEqual((await screen(page)).slice(0, 3), rows.slice(0, 3), 'the screen stays');
    if (screenshots) {
      await page.screenshot({ path: path.join(screenshots, 'index-ended.png'), fullPage: true });
    }
    noStrayRequests(page);
    await page.close();
  });

  // The terminal as the reader sees it: its columns, whether its cells lie within its place and
  // the viewport, and whether the place must be scrolled to show them.
  const layout = (page) => page.evaluate(() => {
    const place = document.getElementById('terminal');
    const style = getComputedStyle(place);
    const box = place.getBoundingClientRect();
    const cells = place.querySelector('.xterm-screen').getBoundingClientRect();
    const right = box.left + place.clientLeft + place.clientWidth - parseFloat(style.paddingRight);
    return { columns: window.zvalueDialoguePage.columns(),
             inside: cells.left >= box.left && cells.right <= right + 0.5 &&
               cells.right <= innerWidth,
             scrolls: place.scrollWidth > place.clientWidth };
  });

  // A line of cells as the terminal shows it in rows of columns: every full row, then the rest.
  const inRows = (line, columns) => Array.from({ length: Math.ceil((line.length + 1) / columns) },
                                               (_, i) => line.slice(i * columns, (i + 1) * columns));
  const kDigits = '1234567890'.repeat(6).slice(0, 59);
  const kPhone = { width: 390, height: 844 };
  const kWide = { width: 1100, height: 900 };

  test('the terminal takes the columns that fit its place, 80 at most, and shows every key',
       async () => {
    for (const viewport of [kPhone, kWide]) {
      const page = await dialoguePage(undefined, viewport);
      const { columns, inside, scrolls } = await layout(page);
      if (viewport === kWide) assert.equal(columns, 80);
      else assert.ok(columns > kBettaPrompt.length && columns < 60, `${columns} columns`);
      assert.ok(inside, `${viewport.width} px: the cells lie outside the terminal's place`);
      assert.equal(scrolls, false, `${viewport.width} px: the terminal scrolls`);
      await press(page, kDigits);
      const rows = inRows(kBettaPrompt + kDigits, columns);
      await waitForRow(page, rows.length - 1, rows.at(-1));
      assert.deepEqual((await screen(page)).slice(0, rows.length + 1), [...rows, ''],
                       `${viewport.width} px`);
      await press(page, 'Escape', '30', 'Enter', '10', 'Enter');
      await waitForRow(page, 2, 'Значение z= -85.31');
      if (screenshots && viewport === kPhone) {
        mkdirSync(screenshots, { recursive: true });
        await page.screenshot({ path: path.join(screenshots, 'index-phone.png'), fullPage: true });
      }
      noStrayRequests(page);
      await page.close();
    }
  });

  test('the terminal follows its place, and draws the line being typed again', async () => {
    const page = await dialoguePage(undefined, kWide);
    await press(page, kDigits);
    const line = kBettaPrompt + kDigits;
    await waitForRow(page, 0, line);
    for (const viewport of [kPhone, { width: 700, height: 900 }, kWide, kPhone]) {
      const before = (await layout(page)).columns;
      await page.setViewport(viewport);
      await page.waitForFunction((wide, was) => {
        const columns = window.zvalueDialoguePage.columns();
        return wide ? columns === 80 : columns < 80 && columns !== was;
      }, {}, viewport === kWide, before);
      const { columns, inside } = await layout(page);
      assert.ok(inside, `${viewport.width} px: the cells lie outside the terminal's place`);
      const rows = inRows(line, columns);
      await waitForRow(page, rows.length - 1, rows.at(-1));
      assert.deepEqual((await screen(page)).slice(0, rows.length + 1), [...rows, ''],
                       `${viewport.width} px, ${columns} columns`);
    }
    // The console's cursor is the terminal's: the line is taken back over its rows, and the
    // dialogue goes on below it.
    await press(page, 'Escape');
    await waitForRow(page, 0, kBettaPrompt);
    await press(page, '30', 'Enter', '10', 'Enter');
    await waitForRow(page, 2, 'Значение z= -85.31');
    assert.deepEqual((await screen(page)).slice(0, 4),
                     [`${kBettaPrompt}30`, `${kCPrompt}10`, 'Значение z= -85.31', '']);
    // A change while the result waits for its key is only taken in.
    await page.setViewport(kWide);
    await page.waitForFunction(() => window.zvalueDialoguePage.columns() === 80);
    await press(page, 'x');
    assert.equal((await waitForEnd(page)).status, 0);
    noStrayRequests(page);
    await page.close();
  });

  test('a screen reader hears each prompt and each finished row, in a live region', async () => {
    const page = await dialoguePage();
    const spoken = () => page.$$eval('#spoken p', (rows) => rows.map((r) => r.textContent));
    await page.waitForFunction(() => document.querySelectorAll('#spoken p').length === 1);
    await press(page, '30', 'Enter');
    await page.waitForFunction(() => document.querySelectorAll('#spoken p').length === 3);
    await press(page, '10', 'Enter');
    await waitForRow(page, 2, 'Значение z= -85.31');
    await page.waitForFunction(() => document.querySelectorAll('#spoken p').length === 5);
    assert.deepEqual(await spoken(), [kBettaPrompt.trimEnd(), `${kBettaPrompt}30`,
                                      kCPrompt.trimEnd(), `${kCPrompt}10`,
                                      'Значение z= -85.31']);
    assert.equal(await page.$eval('#spoken', (log) => log.getAttribute('aria-live')), 'polite');
    await page.close();
  });

  test('the editing keys take back, and the line holds at most 126 characters', async () => {
    const page = await dialoguePage();
    const cases = [
      { keys: ['123', 'Backspace'], shown: '12' },
      { keys: ['123', ['Control', 'KeyH']], shown: '12' },
      { keys: ['123', ['Control', 'KeyS']], shown: '12' },
      { keys: ['123', 'Escape'], shown: '' },
      { keys: ['123', ['Control', 'KeyA']], shown: '' },
      { keys: ['12', 'ArrowLeft', 'F1', 'Tab', '3'], shown: '123' },
    ];
    for (const { keys, shown } of cases) {
      await press(page, ...keys);
      await waitForRow(page, 0, kBettaPrompt + shown);
      await press(page, 'Escape');
      await waitForRow(page, 0, kBettaPrompt);
    }
    // 130 digits: 126 go in, wrapping from the first row at column 80.
    await press(page, '1'.repeat(130));
    const wrapped = `${kBettaPrompt}${'1'.repeat(126)}`;
    await waitForRow(page, 1, wrapped.slice(80));
    assert.equal((await screen(page))[0], wrapped.slice(0, 80));
    // Taking back across the row boundary blanks the cells on the first row too.
    await press(page, ...Array(wrapped.length - 79).fill('Backspace'));
    await waitForRow(page, 0, wrapped.slice(0, 79));
    assert.equal((await screen(page))[1], '');
    noStrayRequests(page);
    await page.close();
  });

  test('Ctrl-D and Ctrl-F bring back the line typed before', async () => {
    const page = await dialoguePage();
    await press(page, '12.5', 'Enter');
    await waitForRow(page, 1, kCPrompt);
    await press(page, ['Control', 'KeyD'], ['Control', 'KeyD']);
    await waitForRow(page, 1, `${kCPrompt}12`);
    await press(page, ['Control', 'KeyF']);
    await waitForRow(page, 1, `${kCPrompt}12.5`);
    await press(page, 'Enter');
    const expected = await page.evaluate(async () => {
      const tables = await zvalueApi.tables(await zvalueApi.compile());
      return tables.evaluate('12.5', '12.5');
    });
    await waitForRow(page, 2, expected);
    assert.match(expected, /^Значение z= -?\d+\.\d\d$/);
    await page.close();
  });

  test('an invalid number shows its message and ends the run', async () => {
    const page = await dialoguePage();
    await press(page, '1.2.3', 'Enter');
    await waitForRow(page, 1, 'Неверный формат числа');
    const end = await waitForEnd(page);
    assert.equal(end.status, 1);
    assert.match(end.notice, /число введено неверно/);
    await page.close();
  });

  test('the minus sign is a minus, and another character code page 866 lacks is ■', async () => {
    let page = await dialoguePage();
    await press(page, '\u22125', 'Enter', '1', 'Enter');
    await waitForRow(page, 2, 'Значение z= -5.63');
    assert.equal((await screen(page))[0], `${kBettaPrompt}-5`);
    await page.close();
    page = await dialoguePage();
    await press(page, '2\u20115', 'Enter');
    await waitForRow(page, 1, 'Неверный формат числа');
    assert.equal((await screen(page))[0], `${kBettaPrompt}2■5`);
    assert.equal((await waitForEnd(page)).status, 1);
    await page.close();
  });

  test('the break key Ctrl-\\ shows ^C and ends the run, at a prompt and in a line', async () => {
    for (const typed of ['', '45']) {
      const page = await dialoguePage();
      if (typed) await press(page, typed);
      await press(page, ['Control', 'Backslash']);
      await waitForRow(page, 0, `${kBettaPrompt}${typed}^C`);
      const end = await waitForEnd(page);
      assert.equal(end.status, 255);
      assert.match(end.notice, /прервана/);
      await page.close();
    }
  });

  test('a new run comes on a key and on the button, with a cleared screen', async () => {
    const page = await dialoguePage();
    await press(page, 'abc', 'Enter');
    await waitForEnd(page);
    await press(page, 'q');
    await waitForRow(page, 0, kBettaPrompt);
    assert.equal((await screen(page))[1], '', 'the screen is cleared');
    assert.equal(await page.evaluate(() => document.getElementById('notice').hidden), true);
    await press(page, '30', 'Enter', '10', 'Enter');
    await waitForRow(page, 2, 'Значение z= -85.31');
    await press(page, 'Enter');
    await waitForEnd(page);
    await page.click('#again');
    await waitForRow(page, 0, kBettaPrompt);
    await page.focus('.xterm-helper-textarea');
    await press(page, '0', 'Enter', '0', 'Enter');
    await waitForRow(page, 2, 'Не существует');
    noStrayRequests(page);
    await page.close();
  });

  test('opened from disk, the dialogue runs the same', async () => {
    const page = await dialoguePage(siteFileBase);
    await press(page, '30', 'Enter', '10', 'Enter');
    await waitForRow(page, 2, 'Значение z= -85.31');
    noStrayRequests(page);
    await page.close();
  });
});
