// A typed use of the package, checked by tsc --noEmit with Node's types and without the DOM's.
import { load, tableResult, type Answer, type StepName, type TableResult } from 'zvalue';

const zvalue = await load();
const answer: Answer = zvalue.evaluate('30', 10);
const z: number | null = answer.z;
const kind: 'value' | 'no value' | 'out of range' = answer.kind;
const step: StepName = 'cubeRoot';
const root: number | null = answer.steps[step];
const rows: string = zvalue.table('30 10\n', { csv: true, onMessage: (m: string) => console.error(m) });
console.log(z, kind, root, rows, answer.text.length);
const result: TableResult = await tableResult(new TextEncoder().encode('a;b;c\n30;x;10\n'), {
  decimalComma: true, fields: [1, 3], name: 'pairs.csv', language: 'ru',
  onNote: (note: string) => console.error(note),
});
const status: number = result.status;
const messages: string[] = result.messages;
console.log(status, messages, result.notes, result.text);
await load({ wasm: new URL('./zvalue.wasm', import.meta.url) });
// @ts-expect-error: an option that table does not know
zvalue.table('30 10\n', { decimal: true });
// @ts-expect-error: a number is no text
zvalue.table(3010);
// @ts-expect-error: fields are two numbers
zvalue.table('30 10\n', { fields: [1] });
// @ts-expect-error: a boolean is neither a text nor a number
zvalue.evaluate(true, 1);
