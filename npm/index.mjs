// zvalue for browsers and bundlers: zvalue.wasm beside this file, or zvalue-plain.wasm where the
// engine has no SIMD128, fetched once, from the same place as the module (bundlers copy both by
// the new URL(..., import.meta.url) below).
import { loader, runsSimd128 } from './zvalue-core.mjs';

async function fetched(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`zvalue: ${url}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

// load(options): the module, once: { evaluate(betta, c), table(text, options),
// tableResult(text, options) }; options.wasm may give the module's bytes, a compiled
// WebAssembly.Module, or a URL to fetch.
export const { load, evaluate, table, tableResult } =
  loader(runsSimd128 ? new URL('./zvalue.wasm', import.meta.url)
    : new URL('./zvalue-plain.wasm', import.meta.url), fetched);
