// Lighthouse's default mobile run on both pages, served from 127.0.0.1: accessibility, best
// practices and SEO at 100, and no layout shift. Its performance score and timings measure the
// machine as much as the page, and are measured by make web-bench (bench/web/lighthouse.mjs).
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { kWaitMs, sharedBrowser } from './browser.mjs';
import { lighthouse, shortAudits } from './lighthouse.mjs';

const kCategories = ['accessibility', 'best-practices', 'seo'];

const shared = sharedBrowser();

describe('Lighthouse', () => {
  for (const file of ['index.html', 'table.html']) {
    test(`${file}: accessibility, best practices and SEO 100, no layout shift`, async () => {
      const port = Number(new URL(shared.browser.wsEndpoint()).port);
      // The layout shift is an audit of the performance category, asked for by itself. It is
      // none on any machine: the page keeps every place from its first paint, and shows nothing
      // before its words are those of the reader's language (English here).
      const { lhr } = await lighthouse(shared.server.base + file, {
        port, output: 'json', logLevel: 'error', onlyCategories: kCategories,
        onlyAudits: ['cumulative-layout-shift'], maxWaitForFcp: kWaitMs, maxWaitForLoad: kWaitMs,
      });
      const scores = Object.fromEntries(kCategories.map((category) =>
        [category, Math.round(lhr.categories[category].score * 100)]));
      const shift = lhr.audits['cumulative-layout-shift'].numericValue;
      console.log(`# ${file}: accessibility ${scores.accessibility}, best practices ` +
                  `${scores['best-practices']}, SEO ${scores.seo}; layout shift ${shift}`);
      for (const category of kCategories) {
        assert.equal(scores[category], 100,
                     `${category}; short of 1: ${shortAudits(lhr).join(', ')}`);
      }
      assert.equal(shift, 0, 'layout shift');
    });
  }
});
