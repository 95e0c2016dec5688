// zvalue for other pages, over http(s): the same module as the pages run (zvalue.wasm, or
// zvalue-plain.wasm for an engine without SIMD128).
//   load()                      the module, once: { table(text, options), tableResult(text,
//                               options), tableBytes(bytes, options, onRows), evaluate(b, c),
//                               language(tag) for the messages }; the options those of the npm
//                               package's table: { csv, decimalComma, trace, fields: [b, c],
//                               name, language, onMessage, onNote }
//   evaluate(bettaText, cText)  the row the dialogue shows, such as "Значение z= -85.31"
import './zvalue-api.js';

const api = globalThis.zvalueApi;
let loaded = null;

export function load() {
  if (!loaded) {
    const name = `${api.moduleName}.wasm`;
    loaded = fetch(new URL(name, import.meta.url))
      .then((response) => {
        if (!response.ok) throw new Error(`zvalue: ${name}: ${response.status}`);
        return response.arrayBuffer();
      })
      .then((bytes) => api.compile(new Uint8Array(bytes)))
      .then((module) => api.tables(module))
      .catch((error) => {
        loaded = null;  // a later call tries again
        throw error;
      });
  }
  return loaded;
}

export async function evaluate(bettaText, cText) {
  return (await load()).evaluate(bettaText, cText);
}
