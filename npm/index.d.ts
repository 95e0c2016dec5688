// The types of the npm package zvalue.

/** The name of a step of the evaluation, as zvalue-table --trace heads its column. */
export type StepName =
  | 'bettaRad' | 'x' | 'xRad' | 'bettaSquare' | 'sum' | 'lnSum' | 'lnSumThird' | 'cubeRoot'
  | 'xSquare' | 'lnXSquare' | 'cosXRad' | 'difference' | 'quotient' | 'z';

/** The answer of evaluate(betta, c), with the fields of the Python module's Answer. */
export interface Answer {
  /** "value" where z exists, "no value" where x is 0, "out of range" where a step left it. */
  readonly kind: 'value' | 'no value' | 'out of range';
  /** How betta compared with c: "equal", "greater" (betta > c) or "smaller". */
  readonly branch: 'equal' | 'greater' | 'smaller';
  /** betta and c as read, exactly. */
  readonly betta: number;
  readonly c: number;
  /** The argument chosen, exactly; null where the evaluation left the range at bettaRad or x. */
  readonly x: number | null;
  /** The result, exactly; null unless kind is "value". */
  readonly z: number | null;
  /** The result as the dialogue shows it: "-85.31", "Не существует" or "Вне диапазона". */
  readonly text: string;
  /** Every step by name; null where it was not reached or left the range. */
  readonly steps: Readonly<Record<StepName, number | null>>;
}

export interface TableOptions {
  /** Rows as zvalue-table --csv writes them. */
  csv?: boolean;
  /** Every step of the evaluation in columns of its own, as zvalue-table --trace. */
  trace?: boolean;
  /** Called with each message zvalue-table writes about an invalid line. */
  onMessage?: (message: string) => void;
}

export interface Zvalue {
  /**
   * z for betta in degrees and c. A string is read as the program reads a typed number (a
   * SyntaxError with the reader's reason if it is none, a RangeError beyond the range); a
   * number is rounded to the nearest Real whatever the other is (a RangeError beyond the range
   * or for NaN).
   */
  evaluate(betta: string | number, c: string | number): Answer;
  /** What zvalue-table prints for the text as its standard input. */
  table(text: string, options?: TableOptions): string;
}

export interface LoadOptions {
  /** The module from elsewhere: its bytes, compiled, or where to fetch (or read) it. */
  wasm?: BufferSource | WebAssembly.Module | URL | string;
}

/** The module, loaded once (a call with options.wasm loads another). */
export function load(options?: LoadOptions): Promise<Zvalue>;
/** load(), then its evaluate. */
export function evaluate(betta: string | number, c: string | number): Promise<Answer>;
/** load(), then its table. */
export function table(text: string, options?: TableOptions): Promise<string>;
