// The table page's speed in headless Chromium: 100,000 random pairs in three forms, each twice,
// beside the native zvalue-table on the same pairs; 10^6 typed pairs in the forms that take the
// batch, with the module of SIMD128's lanes and with the plain one (served as zvalue.wasm by a
// second server) in turn; then 8 million rows from a file, with the longest task of the page's
// own thread (by the Long Tasks API) and its JS heap meanwhile. Printed, never asserted.
//   make web-bench     (or node bench/web/table.mjs with web-test's environment)
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { launch, nativeTable, openPage, pageTable, serveSite, site, waitReady }
  from '../../web/test/browser.mjs';
import { randomPairs } from '../../web/test/random.mjs';

const kFormats = [
  { name: 'plain', csv: false, trace: false, options: [] },
  { name: 'CSV', csv: true, trace: false, options: ['--csv'] },
  { name: 'trace', csv: false, trace: true, options: ['--trace'] },
];

const browser = await launch();
const server = await serveSite();
const folder = mkdtempSync(path.join(tmpdir(), 'zvalue-bench-'));
try {
  const page = await openPage(browser, server.base, 'table.html');
  await waitReady(page);

  const input = randomPairs(100000, 7);
  // Each twice: the first run of the page's module includes the browser's compiling it to its
  // faster tier.
  for (const format of kFormats) {
    for (const round of ['first', 'again']) {
      const started = process.hrtime.bigint();
      const native = nativeTable(input, format.options);
      const nativeSeconds = Number(process.hrtime.bigint() - started) / 1e9;
      const got = await pageTable(page, input, format);
      const same = got.rows.equals(native.rows) ? '' : ' (rows differ from the native ones)';
      console.log(`100,000 rows ${format.name}, ${round}: page ${got.seconds.toFixed(3)} s ` +
                  `(${got.waited.toFixed(3)} s with the worker's messages), native ` +
                  `${nativeSeconds.toFixed(3)} s, ${(got.seconds / nativeSeconds).toFixed(2)} ` +
                  `times${same}`);
    }
  }

  // The lanes against the plain loop, in the same browser: the page of a second server whose
  // zvalue.wasm is zvalue-plain.wasm.
  const plainModule = readFileSync(path.join(site, 'zvalue-plain.wasm'));
  const plainServer = await serveSite({
    served: (folder, name, bytes) => (name === 'zvalue.wasm' ? plainModule : bytes) });
  const plainPage = await openPage(browser, plainServer.base, 'table.html');
  await waitReady(plainPage);
  // Typed angles, a third of them equal pairs, as bench/npm/evaluate.mjs takes them: the
  // random pairs above hold exponents up to 40, whose pairs the lanes leave to the one-pair path.
  let seed = 30;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const million = Buffer.from(Array.from({ length: 1000000 }, () => {
    const betta = ((next() - 0.5) * 800).toFixed(6);
    return `${betta} ${next() < 1 / 3 ? betta : ((next() - 0.5) * 800).toFixed(6)}\n`;
  }).join(''));
  const forms = { 'zvalue.wasm': page, 'zvalue-plain.wasm': plainPage };
  for (const format of kFormats.filter((f) => !f.trace)) {
    const least = {};
    let rows = null;
    for (let round = 0; round < 3; ++round) {
      for (const [module, on] of Object.entries(forms)) {
        const got = await pageTable(on, million, format);
        least[module] = Math.min(least[module] ?? Infinity, got.seconds);
        if (rows && !rows.equals(got.rows)) console.log('the two modules\' rows differ');
        rows = got.rows;
      }
    }
    console.log(`1,000,000 rows ${format.name}, best of 3: zvalue.wasm (SIMD128 lanes) ` +
                `${least['zvalue.wasm'].toFixed(3)} s, zvalue-plain.wasm ` +
                `${least['zvalue-plain.wasm'].toFixed(3)} s, ` +
                `${(least['zvalue-plain.wasm'] / least['zvalue.wasm']).toFixed(2)} times as fast`);
  }
  await plainPage.close();
  plainServer.close();

  const kRows = 8000000;
  await (await page.createCDPSession()).send('HeapProfiler.collectGarbage');
  const block = Buffer.from(Array.from({ length: 1000 }, (_, i) =>
    `${(i - 500) / 4} ${(i % 37) - 18}\n`).join(''));
  const file = path.join(folder, 'large.txt');
  writeFileSync(file, Buffer.concat(Array(kRows / 1000).fill(block)));
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => window.longTasks.push(...list.getEntries()
      .map((entry) => entry.duration))).observe({ type: 'longtask' });
    window.plotBefore = document.querySelector('#plot svg');
  });
  const started = Date.now();
  await (await page.$('#file')).uploadFile(file);
  let heap = 0;
  while (!(await page.$eval('#summary', (p, n) => p.textContent.startsWith(`Строк: ${n},`),
                            kRows))) {
    heap = Math.max(heap, (await page.metrics()).JSHeapUsedSize);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const counted = Date.now() - started;
  await page.waitForFunction(() => {
    const svg = document.querySelector('#plot svg');
    return svg !== null && svg !== window.plotBefore;
  });
  const shown = Date.now() - started;
  heap = Math.max(heap, (await page.metrics()).JSHeapUsedSize);
  const tasks = await page.evaluate(() => window.longTasks);
  console.log(`8,000,000 rows from a file: counted in ${(counted / 1000).toFixed(1)} s, shown ` +
              `with the plot in ${(shown / 1000).toFixed(1)} s; the page's longest task ` +
              `${Math.max(0, ...tasks).toFixed(0)} ms (${tasks.length} of 50 ms or more), its ` +
              `JS heap at most ${(heap / 2 ** 20).toFixed(1)} MiB`);
} finally {
  rmSync(folder, { recursive: true, force: true });
  await browser.close();
  server.close();
}
