// Lighthouse's default mobile run on both pages, RUNS times each (5 unless given), the pages
// taking turns: the four scores and the timings of each run, then their medians; printed, never
// asserted, since they measure the machine as much as the page.
//   make web-bench     (or node bench/web/lighthouse.mjs [RUNS] with web-test's environment)
import { launch, kWaitMs, serveSite } from '../../web/test/browser.mjs';
import { lighthouse, shortAudits } from '../../web/test/lighthouse.mjs';

const runs = Number(process.argv[2] || 5);
const kPages = ['index.html', 'table.html'];
const kCategories = ['performance', 'accessibility', 'best-practices', 'seo'];
// The timings as Lighthouse names them, with how each is printed.
const kTimings = [
  { id: 'first-contentful-paint', name: 'first paint', unit: 's' },
  { id: 'largest-contentful-paint', name: 'largest paint', unit: 's' },
  { id: 'speed-index', name: 'speed index', unit: 's' },
  { id: 'total-blocking-time', name: 'blocking', unit: 'ms' },
  { id: 'cumulative-layout-shift', name: 'layout shift', unit: '' },
];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const kNames = { performance: 'performance', accessibility: 'accessibility',
                 'best-practices': 'best practices', seo: 'SEO' };

function shown(figures) {
  const scores = kCategories.map((c) => `${kNames[c]} ${figures[c]}`).join(', ');
  const timings = kTimings.map(({ id, name, unit }) => {
    const value = figures[id];
    if (unit === 's') return `${name} ${(value / 1000).toFixed(2)} s`;
    if (unit === 'ms') return `${name} ${value.toFixed(0)} ms`;
    return `${name} ${value.toFixed(3)}`;
  }).join(', ');
  return `${scores}; ${timings}; Lighthouse's CPU index ${figures.benchmarkIndex.toFixed(0)}`;
}

const browser = await launch();
const server = await serveSite();
const port = Number(new URL(browser.wsEndpoint()).port);
const all = Object.fromEntries(kPages.map((file) => [file, []]));
try {
  for (let run = 1; run <= runs; ++run) {
    for (const file of kPages) {
      const { lhr } = await lighthouse(server.base + file, {
        port, output: 'json', logLevel: 'error', onlyCategories: kCategories,
        maxWaitForFcp: kWaitMs, maxWaitForLoad: kWaitMs,
      });
      const figures = { benchmarkIndex: lhr.environment.benchmarkIndex };
      for (const c of kCategories) figures[c] = Math.round(lhr.categories[c].score * 100);
      for (const { id } of kTimings) figures[id] = lhr.audits[id].numericValue;
      all[file].push(figures);
      // Where a score falls short, the audits that made it.
      const short = kCategories.some((c) => figures[c] < 100) ? shortAudits(lhr) : [];
      console.log(`${file}, run ${run}: ${shown(figures)}` +
                  (short.length ? `\n  short of 1: ${short.join(', ')}` : ''));
    }
  }
  for (const file of kPages) {
    const medians = {};
    for (const key of Object.keys(all[file][0])) {
      medians[key] = median(all[file].map((figures) => figures[key]));
    }
    console.log(`${file}, medians of ${runs}: ${shown(medians)}`);
  }
} finally {
  await browser.close();
  server.close();
}
