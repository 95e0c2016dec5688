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
  /** Rows as CSV with semicolons and decimal commas, as zvalue-table --decimal-comma. */
  decimalComma?: boolean;
  /** Every step of the evaluation in columns of its own, as zvalue-table --trace. */
  trace?: boolean;
  /** betta and c from these fields of each record, counted from 1, as --fields B,C. */
  fields?: readonly [betta: number, c: number];
  /** The input's name in messages; "(standard input)" in the messages' language without it. */
  name?: string;
  /** The language of the messages, a tag such as "ru" or "en-GB"; English without it. */
  language?: string;
  /** Called with each message zvalue-table writes about an invalid record. */
  onMessage?: (message: string) => void;
  /** Called with each note of what was passed over without being a fault, as a header. */
  onNote?: (note: string) => void;
}

/** What tableResult gives: all that zvalue-table gives for the text. */
export interface TableResult {
  /** The rows, as zvalue-table writes them to standard output. */
  readonly text: string;
  /** zvalue-table's exit status: 0, or 1 when a record was invalid. */
  readonly status: number;
  /** Its messages, as it writes them to standard error, one a line without the line end. */
  readonly messages: string[];
  /** The notes of what was passed over, such as "zvalue-table: (standard input):1: header: betta, c". */
  readonly notes: string[];
}

/** The input of a table: a text, or its bytes in UTF-8. */
export type TableInput = string | Uint8Array;

export interface Zvalue {
  /**
   * z for betta in degrees and c. A string is read as the program reads a typed number (a
   * SyntaxError with the reader's reason if it is none, a RangeError beyond the range); a
   * number is rounded to the nearest Real whatever the other is (a RangeError beyond the range
   * or for NaN).
   */
  evaluate(betta: string | number, c: string | number): Answer;
  /**
   * What zvalue-table prints for the text as its standard input. Any other type of text, and an
   * option it does not know, is a TypeError.
   */
  table(text: TableInput, options?: TableOptions): string;
  /** The rows, the exit status, the messages and the notes of zvalue-table for the text. */
  tableResult(text: TableInput, options?: TableOptions): TableResult;
}

// WebAssembly.Module and URL where the libraries in use declare them (the DOM's, or Node's), so
// that these types need neither.
type WasmModule = typeof globalThis extends {
  WebAssembly: { Module: abstract new (...args: any) => infer M };
} ? M : never;
type Url = typeof globalThis extends { URL: abstract new (...args: any) => infer U } ? U : never;

export interface LoadOptions {
  /** The module from elsewhere: its bytes, compiled, or where to fetch (or read) it. */
  wasm?: ArrayBuffer | ArrayBufferView | WasmModule | Url | string;
}

/** The module, loaded once (a call with options.wasm loads another). */
export function load(options?: LoadOptions): Promise<Zvalue>;
/** load(), then its evaluate. */
export function evaluate(betta: string | number, c: string | number): Promise<Answer>;
/** load(), then its table. */
export function table(text: TableInput, options?: TableOptions): Promise<string>;
/** load(), then its tableResult. */
export function tableResult(text: TableInput, options?: TableOptions): Promise<TableResult>;
