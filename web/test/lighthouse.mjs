// Lighthouse from the packages' folder (NODE_PATH), which import() alone does not search: for
// the test of the pages' scores and for the benchmark of their speed.
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);
const folder = path.dirname(require.resolve('lighthouse/package.json'));

export const { default: lighthouse } = await import(pathToFileURL(path.join(folder,
                                                                            'core/index.js')).href);

// The audits of a run that fell short of 1, as "id score", those that only inform left out.
export function shortAudits(lhr) {
  return Object.values(lhr.audits)
    .filter((a) => a.score !== null && a.score < 1 && !['informative', 'manual', 'notApplicable']
      .includes(a.scoreDisplayMode))
    .map((a) => `${a.id} ${a.score}`);
}
