// What the browser tests share: Debian's Chromium started headless through puppeteer-core, the
// site served over http from its folder, every request outside the site failing the test, and
// the native zvalue-table to compare with.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync, statSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

export const site = process.env.ZVALUE_SITE;
export const tableProgram = process.env.ZVALUE_TABLE_PROGRAM;
export const screenshots = process.env.ZVALUE_SCREENSHOTS;
export const selfcheckModule = process.env.ZVALUE_SELFCHECK_MODULE;
// The batch's differential as a module, with SIMD128's lanes and without (tools/checking).
export const batchCheckModules = { simd128: process.env.ZVALUE_BATCH_CHECK_SIMD128,
                                   plain: process.env.ZVALUE_BATCH_CHECK_PLAIN };

// CHROMIUM, or chromium on the PATH.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on the PATH; install Debian\'s chromium or set CHROMIUM');
}

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// A plain static server of the site folder, as python3 -m http.server would be; with folders,
// a copy of the site in each of them (such as '/a/'), and nothing at the root. served(folder,
// name, bytes) may change what a copy serves.
export async function serveSite({ folders = ['/'], served = (folder, name, bytes) => bytes } = {}) {
  const server = createServer((request, response) => {
    const whole = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const folder = folders.find((f) => whole.startsWith(f));
    const name = folder === undefined ? '' : whole.slice(folder.length - 1);
    const file = path.join(site, name.endsWith('/') ? `${name}index.html` : name);
    if (folder === undefined || !file.startsWith(site) || !existsSync(file) ||
        !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': kTypes[path.extname(file)] || 'application/octet-stream' });
    response.end(served(folder, path.relative(site, file), readFileSync(file)));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { base: `http://127.0.0.1:${server.address().port}/`,
           close: () => { server.close(); server.closeAllConnections(); } };
}

export const siteFileBase = pathToFileURL(site).href + '/';

// How long the tests wait for anything a page does: a bound that a correct page meets on any
// machine (idle it takes a second at most), so that only a page that never gets there fails
// by it. Puppeteer's own waits take it instead of their 30 s, the browser's start too, and a
// call into the browser (180 s unless told) may take five times as long.
export const kWaitMs = 120000;

// The browser, with the command line's further arguments `more` (such as V8's flags).
export async function launch(more = []) {
  const profile = mkdtempSync(path.join(tmpdir(), 'zvalue-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`, ...more];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
                                           userDataDir: profile, timeout: kWaitMs,
                                           protocolTimeout: 5 * kWaitMs });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// One browser and one server of the site for a test file: shared.browser and shared.server,
// there from its first test on and closed after its last.
export function sharedBrowser() {
  const shared = {};
  before(async () => {
    shared.browser = await launch();
    shared.server = await serveSite();
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.close();
  });
  return shared;
}

// A new page of a browser or a context, whose waits take kWaitMs unless told.
export async function newPage(browser) {
  const page = await browser.newPage();
  page.setDefaultTimeout(kWaitMs);
  return page;
}

// A page whose requests must all lie under base (the site's folder); any other request is
// failed and recorded in page.outside, and errors of the page's scripts in page.errors. The
// browser's languages are the given ones (Russian unless told); browser may also be a context
// of its own, with its own storage. The viewport is 1100 by 900 unless told.
export async function openPage(browser, base, file,
                               { languages = ['ru-RU', 'ru'], viewport = { width: 1100, height: 900 } } = {}) {
  const page = await newPage(browser);
  await page.evaluateOnNewDocument((list) => {
    Object.defineProperty(navigator, 'languages', { get: () => list });
    Object.defineProperty(navigator, 'language', { get: () => list[0] });
  }, languages);
  page.outside = [];
  page.errors = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (url.startsWith(base) || url.startsWith('blob:') || url.startsWith('data:')) {
      request.continue();
    } else {
      page.outside.push(url);
      request.abort();
    }
  });
  page.on('pageerror', (error) => page.errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  await page.setViewport(viewport);
  await page.goto(base + file, { waitUntil: 'load' });
  return page;
}

// The native zvalue-table on input bytes: its output, its messages and its status; the
// messages in the language given, by default the pages' own, Russian, from the build's catalog
// (TEXTDOMAINDIR).
export function nativeTable(input, options = [], language = 'ru') {
  const run = spawnSync(tableProgram, options, {
    input, env: { ...process.env, LC_ALL: 'C.UTF-8', LANGUAGE: language }, maxBuffer: 1 << 30,
  });
  return { rows: run.stdout, messages: run.stderr.toString(), status: run.status };
}

// The table page's output for input bytes, through its worker.
export async function pageTable(page, input, format) {
  return page.evaluate(async (text, fmt) => {
    const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    await window.zvalueTablePage.setBytes(bytes, false);
    const result = await window.zvalueTablePage.rowsOf(fmt);
    let binary = '';
    for (let i = 0; i < result.rows.length; i += 0x8000) {
      binary += String.fromCharCode(...result.rows.subarray(i, i + 0x8000));
    }
    return { rows: btoa(binary), messages: result.messages, status: result.status,
             seconds: result.seconds, waited: result.waited };
  }, Buffer.from(input).toString('base64'), format).then((r) => ({
    ...r, rows: Buffer.from(r.rows, 'base64'),
    messages: r.messages.map((m) => `${m}\n`).join(''),
  }));
}

export async function waitReady(page) {
  await page.waitForFunction(() => document.body.dataset.ready === 'true');
}
