// A typed use of the package, checked by tsc --noEmit.
import { load, type Answer, type StepName } from 'zvalue';

const zvalue = await load();
const answer: Answer = zvalue.evaluate('30', 10);
const z: number | null = answer.z;
const kind: 'value' | 'no value' | 'out of range' = answer.kind;
const step: StepName = 'cubeRoot';
const root: number | null = answer.steps[step];
const rows: string = zvalue.table('30 10\n', { csv: true, onMessage: (m: string) => console.error(m) });
console.log(z, kind, root, rows, answer.text.length);
// @ts-expect-error: a boolean is neither a text nor a number
zvalue.evaluate(true, 1);
