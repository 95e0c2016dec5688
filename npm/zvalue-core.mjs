// zvalue's npm module, the part every place shares: the module instantiated from zvalue.wasm,
// the answer of the evaluation read from its record, and zvalue-table's rows for a text (the
// table the page has too, zvalue-table.mjs).
import { zvalueRunsSimd128, zvalueTableOf } from './zvalue-table.mjs';

// Whether this engine runs zvalue.wasm, whose batch takes SIMD128's lanes; else the entries load
// zvalue-plain.wasm, the same module without them. The page chooses by the same test.
export const runsSimd128 = zvalueRunsSimd128();

const encoder = new TextEncoder();
const decoder = new TextDecoder();

const OUTCOME_BAD_BETTA = 3;
const STATUS_OUT_OF_RANGE = 1;
const STATUS_TOO_MANY_DIGITS = 6;
const STEP_HAS_VALUE = 1;
// The fields of the record of zvalue_npm.cpp in the order its record_offset numbers them: int32
// outcome, fault, branch, the steps' states, then doubles. Their offsets come from the module.
const RECORD_FIELDS = ['outcome', 'fault', 'branch', 'states', 'betta', 'c', 'x', 'z', 'steps'];

// The module needs nothing from its host; an import it names all the same fails when called.
function importsOf(module) {
  const imports = {};
  for (const { module: name, name: field, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') continue;
    imports[name] = imports[name] || {};
    imports[name][field] = () => { throw new Error(`zvalue: the module called ${name}.${field}`); };
  }
  return imports;
}

function numberText(value) {
  return JSON.stringify(value);
}

// The api over bytes of zvalue.wasm, or over the module compiled from them.
export async function instantiate(source) {
  const module = source instanceof WebAssembly.Module ? source : await WebAssembly.compile(source);
  const instance = await WebAssembly.instantiate(module, importsOf(module));
  const e = instance.exports;
  if (e._initialize) e._initialize();
  const bytes = (pointer, size) => new Uint8Array(e.memory.buffer, pointer, size);
  const stringAt = (pointer) => {
    const memory = new Uint8Array(e.memory.buffer);
    let end = pointer;
    while (memory[end] !== 0) ++end;
    return decoder.decode(memory.subarray(pointer, end));
  };
  const output = () => decoder.decode(bytes(e.zv_output(), e.zv_output_size()));
  const checked = (pointer, what) => {
    if (pointer === 0) throw new Error(`zvalue: the module's ${what} failed`);
    return pointer;
  };
  // The layout and the names, as the module gives them.
  const stepCount = e.step_count();
  const layout = Object.fromEntries(RECORD_FIELDS.map((name, i) => {
    const offset = e.record_offset(i);
    if (offset < 0) throw new Error('zvalue: the module\'s record_offset failed');
    return [name, offset];
  }));
  const namesOf = (name, count) =>
    Array.from({ length: count }, (_, i) => stringAt(checked(e[name](i), name)));
  const stepNames = namesOf('step_name', stepCount);
  // The kinds are the outcomes of an evaluation, before those of a text that is no number.
  const kinds = namesOf('outcome_name', OUTCOME_BAD_BETTA);
  const branches = [];
  for (let pointer; (pointer = e.branch_name(branches.length)) !== 0;) {
    branches.push(stringAt(pointer));
  }

  function fail(which, given, fault) {
    const reason = stringAt(e.status_text(fault));
    if (typeof given === 'number') {
      throw new RangeError(Number.isNaN(given) ? `${which} is not a number: NaN`
                                               : `${which} is beyond the range of Real: ${given}`);
    }
    const message = `${which} is not a number (${reason}): ${numberText(given)}`;
    const Error_ = fault === STATUS_OUT_OF_RANGE || fault === STATUS_TOO_MANY_DIGITS ? RangeError : SyntaxError;
    throw new Error_(message);
  }

  function answerOf(pointer, betta, c) {
    const view = new DataView(e.memory.buffer, pointer, layout.steps + 8 * stepCount);
    const outcome = view.getInt32(layout.outcome, true);
    if (outcome >= OUTCOME_BAD_BETTA) {
      const bad = outcome === OUTCOME_BAD_BETTA;
      fail(bad ? 'betta' : 'c', bad ? betta : c, view.getInt32(layout.fault, true));
    }
    const number = (offset) => {
      const value = view.getFloat64(offset, true);
      return Number.isNaN(value) ? null : value;
    };
    const steps = {};
    for (let i = 0; i < stepCount; ++i) {
      steps[stepNames[i]] = view.getInt32(layout.states + 4 * i, true) === STEP_HAS_VALUE
        ? view.getFloat64(layout.steps + 8 * i, true) : null;
    }
    return Object.freeze({
      kind: kinds[outcome],
      branch: branches[view.getInt32(layout.branch, true)],
      betta: view.getFloat64(layout.betta, true),
      c: view.getFloat64(layout.c, true),
      x: number(layout.x),
      z: number(layout.z),
      text: output(),
      steps: Object.freeze(steps),
    });
  }

  // The answer for betta in degrees and c, each a string (read as the program reads a typed
  // number) or a number (rounded to the nearest Real), whatever the other is.
  function evaluate(betta, c) {
    for (const [which, given] of [['betta', betta], ['c', c]]) {
      if (typeof given !== 'string' && typeof given !== 'number') {
        throw new TypeError(`${which} must be a string or a number, not ${typeof given}`);
      }
    }
    // The texts straight into the module's input, betta's first: a UTF-16 unit is at most three
    // bytes. A number goes as it is, its size -1.
    const bettaText = typeof betta === 'string' ? betta : '';
    const cText = typeof c === 'string' ? c : '';
    const room = 3 * (bettaText.length + cText.length);
    const input = bytes(e.zv_input(room), room);
    const bettaSize = encoder.encodeInto(bettaText, input).written;
    const cSize = encoder.encodeInto(cText, input.subarray(bettaSize)).written;
    const record = e.zv_evaluate_pair(typeof betta === 'string' ? bettaSize : -1,
                                      typeof betta === 'number' ? betta : 0,
                                      typeof c === 'string' ? cSize : -1,
                                      typeof c === 'number' ? c : 0);
    return answerOf(checked(record, 'evaluation'), betta, c);
  }

  const { table, tableResult } = zvalueTableOf(e);
  return Object.freeze({ evaluate, table, tableResult });
}

// load(), evaluate(), table() and tableResult() of an entry that gets the module's bytes by read(where),
// from beside the entry unless options.wasm says otherwise.
export function loader(beside, read) {
  let loaded = null;
  function load(options = {}) {
    const wasm = options.wasm;
    if (wasm) {
      return (wasm instanceof URL || typeof wasm === 'string' ? read(wasm) : Promise.resolve(wasm))
        .then(instantiate);
    }
    if (!loaded) {
      loaded = read(beside).then(instantiate).catch((error) => {
        loaded = null;  // a later call tries again
        throw error;
      });
    }
    return loaded;
  }
  return {
    load,
    evaluate: async (betta, c) => (await load()).evaluate(betta, c),
    table: async (text, options) => (await load()).table(text, options),
    tableResult: async (text, options) => (await load()).tableResult(text, options),
  };
}
