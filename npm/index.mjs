// zvalue for browsers and bundlers: zvalue.wasm beside this file, fetched once, from the same
// place as the module (bundlers copy it by the new URL(..., import.meta.url) below).
import { instantiate } from './zvalue-core.mjs';

let loaded = null;

async function fetched(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`zvalue: ${url}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

// The module, once: { evaluate(betta, c), table(text, { csv, trace, onMessage }) }. options.wasm
// may give the module's bytes, a compiled WebAssembly.Module, or a URL to fetch it from.
export function load(options = {}) {
  if (options.wasm) {
    const wasm = options.wasm;
    return instantiate(wasm instanceof URL || typeof wasm === 'string' ? fetched(wasm) : wasm);
  }
  if (!loaded) {
    loaded = fetched(new URL('./zvalue.wasm', import.meta.url)).then(instantiate).catch((error) => {
      loaded = null;  // a later call tries again
      throw error;
    });
  }
  return loaded;
}

export async function evaluate(betta, c) {
  return (await load()).evaluate(betta, c);
}

export async function table(text, options) {
  return (await load()).table(text, options);
}
