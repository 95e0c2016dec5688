// Every public function of the package in one table: the call, and its result or the error's
// type and message, for every failure that the function can meet; and a number beside a string
// read as it is beside a number, on random doubles of every magnitude.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { load, evaluate, table, tableResult } from 'zvalue';

const LONG = '1'.repeat(65);
const DIGITS = '1'.repeat(40);

// [call, result] or [call, ErrorType, message]; a message may be a RegExp where the engine or
// the system words it.
const CALLS = [
  ["zvalue.evaluate('30', '10').text", '-85.31'],
  ["zvalue.evaluate(' 30 ', '10').z", -85.31254914938472],
  ["zvalue.evaluate('30', 10).branch", 'greater'],
  ["zvalue.evaluate(30, '10').steps.x", 30],
  ['zvalue.evaluate(90, 100).kind', 'no value'],
  ["zvalue.evaluate('1e-37', '0').x", null],
  ["zvalue.evaluate('1e-37', '0').kind", 'out of range'],
  ["zvalue.evaluate(1e22, '5').betta", 1.00000000000056e+22],
  ["zvalue.evaluate('5', 1e22).c", 1.00000000000056e+22],
  ["zvalue.evaluate(1e-64, '0').kind", 'no value'],
  ["zvalue.evaluate('1.2.3', '1')", SyntaxError, 'betta is not a number (not the syntax of a number): "1.2.3"'],
  ["zvalue.evaluate('1', 'x')", SyntaxError, 'c is not a number (not the syntax of a number): "x"'],
  ["zvalue.evaluate('0,5', 1)", SyntaxError, 'betta is not a number (not the syntax of a number): "0,5"'],
  ["zvalue.evaluate('\\udc80', 1)", SyntaxError, 'betta is not a number (not the syntax of a number): "\\udc80"'],
  ["zvalue.evaluate('1', '1e39')", RangeError, 'c is not a number (out of range): "1e39"'],
  ['zvalue.evaluate(DIGITS, 1)', RangeError, `betta is not a number (too many digits): "${DIGITS}"`],
  ["zvalue.evaluate(1, '1e64')", SyntaxError, 'c is not a number (exponent beyond -63..63): "1e64"'],
  ["zvalue.evaluate('0.0000000000001e-63', 1)", SyntaxError,
   'betta is not a number (exponent less decimals beyond -74..38): "0.0000000000001e-63"'],
  ['zvalue.evaluate(LONG, 1)', SyntaxError, `betta is not a number (longer than 64 characters): "${LONG}"`],
  ['zvalue.evaluate(1e39, 1)', RangeError, 'betta is beyond the range of Real: 1e+39'],
  ["zvalue.evaluate('1', 1e39)", RangeError, 'c is beyond the range of Real: 1e+39'],
  ["zvalue.evaluate(-Infinity, '1')", RangeError, 'betta is beyond the range of Real: -Infinity'],
  ['zvalue.evaluate(1, NaN)', RangeError, 'c is not a number: NaN'],
  ["zvalue.evaluate('1', NaN)", RangeError, 'c is not a number: NaN'],
  ['zvalue.evaluate(1, null)', TypeError, 'c must be a string or a number, not object'],
  ["zvalue.evaluate(1n, '1')", TypeError, 'betta must be a string or a number, not bigint'],
  ['zvalue.evaluate(1)', TypeError, 'c must be a string or a number, not undefined'],
  ["zvalue.table('30 10\\n0 5\\n')",
   'betta\tc\tbranch\tx\tz\n30\t10\tgreater\t30\t-85.31\n0\t5\tsmaller\t0\tНе существует\n'],
  ["zvalue.table('30 10\\n', { csv: true }).split('\\r\\n')[1]", '30,10,greater,30,-85.31'],
  ["zvalue.table('30 10\\n', { trace: true }).split('\\n')[0].split('\\t').length > 5", true],
  ["zvalue.table('0,5;10\\n', { decimalComma: true })",
   'betta;c;branch;x;z\r\n0,5;10;smaller;0,499980961532;-0,56\r\n'],
  ["zvalue.table('a;Примечание;c\\n30;x;10\\n', { fields: [1, 3] }).split('\\n')[1]",
   '30\t10\tgreater\t30\t-85.31'],
  ["zvalue.table(new TextEncoder().encode('30 10\\n')).split('\\n')[1]", '30\t10\tgreater\t30\t-85.31'],
  ["zvalue.tableResult('betta c\\nx 1\\n30 10\\n')",
   { text: 'betta\tc\tbranch\tx\tz\nx\t1\tinvalid\t\t\n30\t10\tgreater\t30\t-85.31\n', status: 1,
     messages: ['zvalue-table: (standard input):2: betta is not a number: x 1'],
     notes: ['zvalue-table: (standard input):1: header: betta, c'] }],
  ["zvalue.tableResult('x 1\\n', { name: 'pairs\\t1.txt', language: 'ru-RU' }).messages",
   ['zvalue-table: pairs\\x091.txt:1: betta не является числом: x 1']],
  ["zvalue.tableResult('30 10\\n')", { text: 'betta\tc\tbranch\tx\tz\n30\t10\tgreater\t30\t-85.31\n',
                                     status: 0, messages: [], notes: [] }],
  ["(() => { const n = []; zvalue.table('betta;c\\n', { onNote: (l) => n.push(l) }); return n; })()",
   ['zvalue-table: (standard input):1: header: betta, c']],
  // A callback that calls the module again changes nothing of the table that calls it.
  ["zvalue.table('30 10\\nx y\\n1 2\\n', { onMessage: () => zvalue.evaluate('1', '2') })",
   'betta\tc\tbranch\tx\tz\n30\t10\tgreater\t30\t-85.31\nx\ty\tinvalid\t\t\n1\t2\tsmaller\t0.999847695156\t-0.00\n'],
  [`(() => { const inner = [];
      const outer = zvalue.tableResult('x 1\\n30 10\\ny 2\\n', { onMessage: () => inner.push(
        zvalue.tableResult('z 3\\n', { language: 'ru', csv: true }), zvalue.evaluate('30', '10').text) });
      return [outer, inner]; })()`,
   [{ text: 'betta\tc\tbranch\tx\tz\nx\t1\tinvalid\t\t\n30\t10\tgreater\t30\t-85.31\ny\t2\tinvalid\t\t\n',
      status: 1, notes: [], messages: ['zvalue-table: (standard input):1: betta is not a number: x 1',
                                        'zvalue-table: (standard input):3: betta is not a number: y 2'] },
    [{ text: 'betta,c,branch,x,z\r\nz,3,invalid,,\r\n', status: 1, notes: [],
       messages: ['zvalue-table: (стандартный ввод):1: betta не является числом: z 3'] }, '-85.31',
     { text: 'betta,c,branch,x,z\r\nz,3,invalid,,\r\n', status: 1, notes: [],
       messages: ['zvalue-table: (стандартный ввод):1: betta не является числом: z 3'] }, '-85.31']]],
  ['zvalue.table(3010)', TypeError, 'text must be a string or a Uint8Array, not number'],
  ['zvalue.table()', TypeError, 'text must be a string or a Uint8Array, not undefined'],
  ['zvalue.table(null)', TypeError, 'text must be a string or a Uint8Array, not null'],
  ['zvalue.table({})', TypeError, 'text must be a string or a Uint8Array, not object'],
  ['zvalue.tableResult([30, 10])', TypeError, 'text must be a string or a Uint8Array, not array'],
  ["zvalue.table('30 10\\n', { decimal: true })", TypeError, 'unknown option: decimal'],
  ["zvalue.tableResult('30 10\\n', { onmessage: () => {} })", TypeError, 'unknown option: onmessage'],
  ["zvalue.table('30 10\\n', 'csv')", TypeError, 'options must be an object, not string'],
  ["zvalue.table('30 10\\n', { fields: [1] })", TypeError, 'fields must be two integers [betta, c], not [1]'],
  ["zvalue.table('30 10\\n', { fields: '1,2' })", TypeError, 'fields must be two integers [betta, c], not string'],
  ["zvalue.table('30 10\\n', { fields: [1, 2.5] })", TypeError, 'fields must be two integers [betta, c], not [1,2.5]'],
  ["zvalue.table('30 10\\n', { fields: [0, 2] })", RangeError, 'fields are counted from 1 to 9999999: [0,2]'],
  ["zvalue.table('30 10\\n', { fields: [1, 1e7] })", RangeError, 'fields are counted from 1 to 9999999: [1,10000000]'],
  ["zvalue.table('30 10\\n', { name: 5 })", TypeError, 'name must be a string, not number'],
  ["zvalue.table('30 10\\n', { language: null })", TypeError, 'language must be a string, not null'],
  ["zvalue.table('30 10\\n', { onMessage: 'log' })", TypeError, 'onMessage must be a function, not string'],
  ["zvalue.table('30 10\\n', { onNote: {} })", TypeError, 'onNote must be a function, not object'],
  ["(() => { const m = []; zvalue.table('x 1\\n', { onMessage: (l) => m.push(l) }); return m; })()",
   ['zvalue-table: (standard input):1: betta is not a number: x 1']],
  ["(await evaluate('30', 10)).text", '-85.31'],
  ["await table('')", 'betta\tc\tbranch\tx\tz\n'],
  ["await tableResult('')", { text: 'betta\tc\tbranch\tx\tz\n', status: 0, messages: [], notes: [] }],
  ['await table()', TypeError, 'text must be a string or a Uint8Array, not undefined'],
  ['(await load()) === zvalue', true],
  ['await load({ wasm: new Uint8Array([0, 1, 2, 3]) })', WebAssembly.CompileError, /magic/],
  ["await load({ wasm: '/nonexistent/zvalue.wasm' })", Error, /ENOENT/],
];

test('each call gives its result or its error', async () => {
  const zvalue = await load();
  const names = { zvalue, load, evaluate, table, tableResult, LONG, DIGITS };
  const AsyncFunction = (async () => {}).constructor;
  for (const [call, ...expected] of CALLS) {
    const run = new AsyncFunction(...Object.keys(names), `return ${call};`);
    const result = run(...Object.values(names));
    if (expected.length === 1) {
      assert.deepEqual(await result, expected[0], call);
      continue;
    }
    const [type, message] = expected;
    await assert.rejects(result, (error) => {
      assert.equal(error.constructor, type, call);
      if (message instanceof RegExp) assert.match(error.message, message, call);
      else assert.equal(error.message, message, call);
      return true;
    }, call);
  }
});

// Doubles of every magnitude, from a seeded generator (splitmix64): random bit patterns, and
// numbers near the range's ends and near 1.
function* randomDoubles(count, seed) {
  let state = BigInt(seed);
  const next = () => {
    state = (state + 0x9e3779b97f4a7c15n) & 0xffffffffffffffffn;
    let z = state;
    z = ((z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n) & 0xffffffffffffffffn;
    z = ((z ^ (z >> 27n)) * 0x94d049bb133111ebn) & 0xffffffffffffffffn;
    return z ^ (z >> 31n);
  };
  const view = new DataView(new ArrayBuffer(8));
  for (let i = 0; i < count; ++i) {
    view.setBigUint64(0, next());
    const pattern = view.getFloat64(0);
    const unit = Number(next() >> 11n) / 2 ** 53;
    const exponent = Number(next() % 180n) - 90;
    yield i % 3 === 0 ? pattern : i % 3 === 1 ? (unit - 0.5) * 2 * 10 ** exponent : 1 + unit * 2 ** -30;
  }
}

function outcomeOf(f) {
  try {
    return { answer: f() };
  } catch (error) {
    return { error: `${error.constructor.name}: ${error.message}` };
  }
}

test('a number beside a string is rounded to the nearest Real, as beside a number', async () => {
  const zvalue = await load();
  let compared = 0;
  for (const d of randomDoubles(20000, 37)) {
    for (const [number, text, value] of [[d, '5', 5], [d, '-0.5', -0.5]]) {
      assert.deepEqual(outcomeOf(() => zvalue.evaluate(number, text)),
                       outcomeOf(() => zvalue.evaluate(number, value)), `evaluate(${d}, '${text}')`);
      assert.deepEqual(outcomeOf(() => zvalue.evaluate(text, number)),
                       outcomeOf(() => zvalue.evaluate(value, number)), `evaluate('${text}', ${d})`);
      compared += 1;
    }
  }
  assert.equal(compared, 40000);
});
