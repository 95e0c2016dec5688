// zvalue for Node: zvalue.wasm read from beside this file, once; nothing is fetched.
import { readFile } from 'node:fs/promises';
import { loader } from './zvalue-core.mjs';

const read = async (where) => new Uint8Array(await readFile(where));

// load(options): the module, once: { evaluate(betta, c), table(text, options),
// tableResult(text, options) }; options.wasm may give the module's bytes, a compiled
// WebAssembly.Module, or a file URL or path.
export const { load, evaluate, table, tableResult } =
  loader(new URL('./zvalue.wasm', import.meta.url), read);
