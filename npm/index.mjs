// zvalue for browsers and bundlers: zvalue.wasm beside this file, fetched once, from the same
// place as the module (bundlers copy it by the new URL(..., import.meta.url) below).
import { loader } from './zvalue-core.mjs';

async function fetched(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`zvalue: ${url}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

// load(options): the module, once: { evaluate(betta, c), table(text, options),
// tableResult(text, options) }; options.wasm may give the module's bytes, a compiled
// WebAssembly.Module, or a URL to fetch.
export const { load, evaluate, table, tableResult } =
  loader(new URL('./zvalue.wasm', import.meta.url), fetched);
