// zvalue for Node: zvalue.wasm read from beside this file, once; nothing is fetched.
import { readFile } from 'node:fs/promises';
import { instantiate } from './zvalue-core.mjs';

let loaded = null;

// The module, once: { evaluate(betta, c), table(text, { csv, trace, onMessage }) }. options.wasm
// may give the module's bytes, a compiled WebAssembly.Module, or a file URL or path to read.
export function load(options = {}) {
  if (options.wasm) {
    const wasm = options.wasm;
    return (wasm instanceof URL || typeof wasm === 'string' ? readFile(wasm) : Promise.resolve(wasm))
      .then((bytes) => instantiate(bytes instanceof Uint8Array ? new Uint8Array(bytes) : bytes));
  }
  if (!loaded) {
    loaded = readFile(new URL('./zvalue.wasm', import.meta.url))
      .then((bytes) => instantiate(new Uint8Array(bytes)))
      .catch((error) => {
        loaded = null;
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
