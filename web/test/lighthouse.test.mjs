// Lighthouse's default mobile run on both pages, served from 127.0.0.1: its four scores, at
// least 95 for performance and 100 for the others, the layout shift and the first paint.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { launch, serveSite } from './browser.mjs';

// An ES module of the packages' folder (NODE_PATH), which import() alone does not search.
const require = createRequire(import.meta.url);
const lighthouseFolder = path.dirname(require.resolve('lighthouse/package.json'));
const { default: lighthouse } = await import(pathToFileURL(path.join(lighthouseFolder,
                                                                     'core/index.js')).href);

const kLeast = { performance: 95, accessibility: 100, 'best-practices': 100, seo: 100 };

let browser;
let server;
before(async () => {
  browser = await launch();
  server = await serveSite();
});
after(async () => {
  await browser?.close();
  server?.close();
});

describe('Lighthouse', () => {
  for (const file of ['index.html', 'table.html']) {
    test(`${file}: performance 95, the others 100`, async () => {
      const port = Number(new URL(browser.wsEndpoint()).port);
      const { lhr } = await lighthouse(server.base + file, {
        port, output: 'json', logLevel: 'error', onlyCategories: Object.keys(kLeast),
      });
      const scores = Object.fromEntries(Object.keys(kLeast)
        .map((category) => [category, Math.round(lhr.categories[category].score * 100)]));
      const cls = lhr.audits['cumulative-layout-shift'].numericValue;
      const fcp = lhr.audits['first-contentful-paint'].numericValue;
      console.log(`# ${file}: performance ${scores.performance}, accessibility ` +
                  `${scores.accessibility}, best practices ${scores['best-practices']}, SEO ` +
                  `${scores.seo}; first paint ${(fcp / 1000).toFixed(2)} s, layout shift ` +
                  `${cls.toFixed(3)}, total blocking ${lhr.audits['total-blocking-time'].numericValue.toFixed(0)} ms`);
      const failing = Object.values(lhr.audits)
        .filter((audit) => audit.score !== null && audit.score < 1 &&
                audit.scoreDisplayMode !== 'informative' && audit.scoreDisplayMode !== 'manual')
        .map((audit) => `${audit.id} ${audit.score}`);
      for (const [category, least] of Object.entries(kLeast)) {
        assert.ok(scores[category] >= least, `${category} ${scores[category]} < ${least}; ` +
                  `audits below 1: ${failing.join(', ')}`);
      }
      assert.ok(cls < 0.05, `layout shift ${cls}`);
      assert.ok(fcp <= 1800, `first contentful paint ${fcp} ms`);
    });
  }
});
