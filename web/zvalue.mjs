// zvalue for other pages, over http(s): the same module as the pages run.
//   load()                      the module, once: { table(text, {csv, trace, decimalComma}),
//                               evaluate(b, c), tableBytes(bytes, {csv, trace, decimalComma,
//                               language}, onPiece), language(tag) for the messages }
//   evaluate(bettaText, cText)  the row the dialogue shows, such as "Значение z= -85.31"
import './zvalue-api.js';

const api = globalThis.zvalueApi;
let loaded = null;

export function load() {
  if (!loaded) {
    loaded = fetch(new URL('zvalue.wasm', import.meta.url))
      .then((response) => {
        if (!response.ok) throw new Error(`zvalue: zvalue.wasm: ${response.status}`);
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
