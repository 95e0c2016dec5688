// zvalue-table's rows over the exports of either wasm module, the page's or the npm package's:
// the one table of both, with the options of zvalue-table. The site joins it to zvalue-api.js,
// the npm package makes a module of it (zvalue-table.mjs). defaultLanguage() gives the language
// of the messages of a table whose options give none; they are English without it.
function zvalueTableOf(e, defaultLanguage) {
  'use strict';
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  // The input goes to the module in pieces of this size; where they end changes nothing.
  const kPieceBytes = 1 << 18;
  // As zvalue-table --fields takes them: up to seven digits.
  const kMostField = 9999999;
  const kOptions = ['csv', 'decimalComma', 'trace', 'fields', 'name', 'language', 'onMessage',
                    'onNote'];

  function typeOf(value) {
    if (value === null) return 'null';
    if (Array.isArray(value)) return 'array';
    return typeof value;
  }

  function checkedOptions(options) {
    if (options === undefined || options === null) return {};
    if (typeof options !== 'object' || Array.isArray(options)) {
      throw new TypeError(`options must be an object, not ${typeOf(options)}`);
    }
    for (const key of Object.keys(options)) {
      if (!kOptions.includes(key)) throw new TypeError(`unknown option: ${key}`);
    }
    const { fields, name, language, onMessage, onNote } = options;
    if (fields !== undefined) {
      if (!Array.isArray(fields) || fields.length !== 2 ||
          !fields.every((field) => Number.isInteger(field))) {
        throw new TypeError(`fields must be two integers [betta, c], not ${
          Array.isArray(fields) ? JSON.stringify(fields) : typeOf(fields)}`);
      }
      if (!fields.every((field) => field >= 1 && field <= kMostField)) {
        throw new RangeError(
          `fields are counted from 1 to ${kMostField}: ${JSON.stringify(fields)}`);
      }
    }
    for (const [which, value] of [['name', name], ['language', language]]) {
      if (value !== undefined && typeof value !== 'string') {
        throw new TypeError(`${which} must be a string, not ${typeOf(value)}`);
      }
    }
    for (const [which, value] of [['onMessage', onMessage], ['onNote', onNote]]) {
      if (value !== undefined && typeof value !== 'function') {
        throw new TypeError(`${which} must be a function, not ${typeOf(value)}`);
      }
    }
    return options;
  }

  function bytesOf(text) {
    if (typeof text === 'string') return encoder.encode(text);
    if (text instanceof Uint8Array) return text;
    throw new TypeError(`text must be a string or a Uint8Array, not ${typeOf(text)}`);
  }

  // The memory may grow during any call: each view is made after it.
  const view = (pointer, size) => new Uint8Array(e.memory.buffer, pointer, size);
  function put(bytes) {
    view(e.zv_input(bytes.length), bytes.length).set(bytes);
  }
  // The rows, messages and notes of a call, copied out of the module before anything else runs.
  function textsAt(pointer) {
    const [rows, rowsSize, messages, messagesSize, notes, notesSize] =
      new Uint32Array(e.memory.buffer, pointer, 6);
    return { rows: view(rows, rowsSize).slice(),
             messages: decoder.decode(view(messages, messagesSize)),
             notes: decoder.decode(view(notes, notesSize)) };
  }
  const linesOf = (text) => (text ? text.slice(0, -1).split('\n') : []);

  // The rows of zvalue-table [--csv] [--decimal-comma] [--trace] [--fields B,C] for input
  // bytes (or a string), which it reads as its standard input: the rows of each piece of the
  // input (bytes, whole rows, maybe none) go to onRows with how much of the input is done;
  // each message, such as "zvalue-table: (standard input):2: betta is not a number: x 1", to
  // options.onMessage, and each note of what was passed over without being a fault (a header)
  // to options.onNote, one a call. The messages are in options.language (a tag such as 'ru' or
  // 'en-GB'; English for a language without a catalog), the input is named options.name in
  // them. Returns the exit status: 0, or 1 when a record was invalid.
  function tableBytes(text, options, onRows) {
    const bytes = bytesOf(text);
    const { csv, decimalComma, trace, fields, name, onMessage, onNote } = checkedOptions(options);
    const { language = defaultLanguage ? defaultLanguage() : '' } = options || {};
    const languageBytes = encoder.encode(language);
    const nameBytes = name === undefined ? new Uint8Array(0) : encoder.encode(name);
    const given = new Uint8Array(languageBytes.length + nameBytes.length);
    given.set(languageBytes);
    given.set(nameBytes, languageBytes.length);
    put(given);
    const [betta, c] = fields || [0, 0];
    const nameSize = name === undefined ? -1 : nameBytes.length;
    const table = e.zv_table_begin(decimalComma ? 2 : csv ? 1 : 0, trace ? 1 : 0, betta, c,
                                   languageBytes.length, nameSize);
    if (table === 0) throw new Error('zvalue: the module refused the table\'s options');
    const deliver = (texts, done) => {
      if (onRows) onRows(texts.rows, done);
      if (onMessage) for (const line of linesOf(texts.messages)) onMessage(line);
      if (onNote) for (const line of linesOf(texts.notes)) onNote(line);
    };
    try {
      for (let begin = 0; begin < bytes.length; begin += kPieceBytes) {
        const piece = bytes.subarray(begin, begin + kPieceBytes);
        put(piece);
        deliver(textsAt(e.zv_table_feed(table, piece.length)), begin + piece.length);
      }
      const status = e.zv_table_end(table);
      deliver(textsAt(e.zv_table_texts(table)), bytes.length);
      return status;
    } finally {
      e.zv_table_free(table);
    }
  }

  // What zvalue-table prints for the text (a string, or UTF-8 bytes) on its standard input:
  // { text: the rows, status: the exit status, messages, notes: each a list of lines }.
  function tableResult(text, options) {
    const checked = checkedOptions(options);
    const rows = [];
    const messages = [];
    const notes = [];
    const rowsDecoder = new TextDecoder();
    const status = tableBytes(text, {
      ...checked,
      onMessage: (line) => {
        messages.push(line);
        if (checked.onMessage) checked.onMessage(line);
      },
      onNote: (line) => {
        notes.push(line);
        if (checked.onNote) checked.onNote(line);
      },
    }, (piece) => rows.push(rowsDecoder.decode(piece, { stream: true })));
    rows.push(rowsDecoder.decode());
    return { text: rows.join(''), status, messages, notes };
  }

  // The rows alone.
  function table(text, options) {
    return tableResult(text, options).text;
  }

  // The branch cells of a pair's row, from the module.
  const branches = [];
  for (let pointer; (pointer = e.table_branch_name(branches.length)) !== 0;) {
    const memory = new Uint8Array(e.memory.buffer);
    let end = pointer;
    while (memory[end] !== 0) ++end;
    branches.push(decoder.decode(memory.subarray(pointer, end)));
  }

  return { tableBytes, tableResult, table, branches };
}
