// Lighthouse's default mobile run on both pages, served from 127.0.0.1: its four scores, at
// least 95 for performance and 100 for the others, the layout shift and the first paint.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { sharedBrowser } from './browser.mjs';

// An ES module of the packages' folder (NODE_PATH), which import() alone does not search.
const require = createRequire(import.meta.url);
const lighthouseFolder = path.dirname(require.resolve('lighthouse/package.json'));
const { default: lighthouse } = await import(pathToFileURL(path.join(lighthouseFolder,
                                                                     'core/index.js')).href);

const kLeast = { performance: 95, accessibility: 100, 'best-practices': 100, seo: 100 };

const shared = sharedBrowser();

// One run's four scores, its layout shift and first paint (ms), and the audits that fell short.
async function audit(url) {
  const port = Number(new URL(shared.browser.wsEndpoint()).port);
  const { lhr } = await lighthouse(url, {
    port, output: 'json', logLevel: 'error', onlyCategories: Object.keys(kLeast),
  });
  const scores = Object.fromEntries(Object.keys(kLeast)
    .map((category) => [category, Math.round(lhr.categories[category].score * 100)]));
  const audits = lhr.audits;
  const short = Object.values(audits)
    .filter((a) => a.score !== null && a.score < 1 && !['informative', 'manual', 'notApplicable']
      .includes(a.scoreDisplayMode))
    .map((a) => `${a.id} ${a.score}`);
  return { scores, cls: audits['cumulative-layout-shift'].numericValue,
           fcp: audits['first-contentful-paint'].numericValue,
           tbt: audits['total-blocking-time'].numericValue, short };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Lighthouse's timings vary from run to run with the machine's load, so each page is audited
// three times and the medians are held to the marks, as Lighthouse itself advises.
const kRuns = 3;

describe('Lighthouse', () => {
  for (const file of ['index.html', 'table.html']) {
    test(`${file}: performance 95, the others 100, no layout shift, first paint in 1.8 s`,
         async () => {
      const runs = [];
      for (let i = 0; i < kRuns; ++i) {
        const run = await audit(shared.server.base + file);
        runs.push(run);
        console.log(`# ${file}: performance ${run.scores.performance}, accessibility ` +
                    `${run.scores.accessibility}, best practices ${run.scores['best-practices']}, ` +
                    `SEO ${run.scores.seo}; first paint ${(run.fcp / 1000).toFixed(2)} s, layout ` +
                    `shift ${run.cls.toFixed(3)}, blocking ${run.tbt.toFixed(0)} ms`);
      }
      for (const [category, least] of Object.entries(kLeast)) {
        const score = median(runs.map((run) => run.scores[category]));
        assert.ok(score >= least, `${category} ${score} < ${least}; short of 1: ` +
                  `${[...new Set(runs.flatMap((run) => run.short))].join(', ')}`);
      }
      assert.ok(median(runs.map((run) => run.cls)) < 0.05, 'layout shift');
      assert.ok(median(runs.map((run) => run.fcp)) <= 1800, 'first contentful paint');
    });
  }
});
