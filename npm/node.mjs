// zvalue for Node: zvalue.wasm read from beside this file, once, or zvalue-plain.wasm where the
// engine has no SIMD128 (Node 18 has it, but the rule is the browsers'); nothing is fetched.
import { readFile } from 'node:fs/promises';
import { loader, runsSimd128 } from './zvalue-core.mjs';

const read = async (where) => new Uint8Array(await readFile(where));

// load(options): the module, once: { evaluate(betta, c), table(text, options),
// tableResult(text, options) }; options.wasm may give the module's bytes, a compiled
// WebAssembly.Module, or a file URL or path.
export const { load, evaluate, table, tableResult } =
  loader(runsSimd128 ? new URL('./zvalue.wasm', import.meta.url)
    : new URL('./zvalue-plain.wasm', import.meta.url), read);
