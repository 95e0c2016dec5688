// The table page's worker: the module's rows for the page's input, piece by piece, with the
// progress, so that the page stays responsive. The page gets only what it shows: the counts,
// the first rows, messages and notes, the plot's points thinned out evenly, and the whole
// output and messages as blobs for the downloads. Started from a blob of this function's text
// and the module code (zvalue-api.js), which pages opened from disk can do too.
function zvalueTableWorker(self) {
  'use strict';
  // The page shows this many rows and messages; the blobs have them all.
  const kShownRows = 1000;
  const kShownMessages = 1000;
  // The plot keeps between kMostPoints and twice as many rows, every stride-th one.
  const kMostPoints = 8000;
  // The output goes into a blob in parts of about this size, so the worker holds little of it.
  const kBlobPart = 1 << 24;
  const decoder = new TextDecoder();

  // The module's table functions, once they are there.
  let tables = null;

  // A betta or c cell as the plot places it: the number as the table's reader takes it, with a
  // decimal comma or point, a minus sign (U+2212) or hyphen, and an exponent in decimal or after
  // $ in hexadecimal (32-bit two's complement); NaN for any other text.
  const kNumberCell =
    /^([+\-\u2212]?)(\d*)(?:[.,](\d*))?(?:[eE]([+\-\u2212]?)(?:(\d+)|\$([0-9a-fA-F]+)))?$/;
  function valueOf(cell = '') {
    let text = cell.trim();
    if (/^".*"$/s.test(text)) text = text.slice(1, -1).replaceAll('""', '"').trim();
    const match = kNumberCell.exec(text);
    if (!match || text === '') return NaN;
    const [, sign, whole, fraction, exponentSign, decimal, hex] = match;
    let exponent = 0;
    if (decimal !== undefined) exponent = Number(decimal);
    if (hex !== undefined) exponent = parseInt(hex.slice(-8), 16) | 0;
    if (exponentSign && exponentSign !== '+') exponent = -exponent;
    const negative = sign !== '' && sign !== '+';
    return Number(`${negative ? '-' : ''}${whole || '0'}.${fraction || '0'}e${exponent}`);
  }

  // The cells of a row as zvalue-table writes it: split at tabs; or CSV, a CR before the LF,
  // a quoted cell without its quotes and with its doubled quotes single.
  function cellsOf(line, separator) {
    if (separator === '\t') return line.split('\t');
    if (line.endsWith('\r')) line = line.slice(0, -1);
    const cells = [];
    let cell = '';
    let quoted = false;
    for (let i = 0; i < line.length; ++i) {
      const ch = line[i];
      if (quoted && ch === '"') {
        if (line[i + 1] === '"') cell += line[++i];
        else quoted = false;
      } else if (!quoted && ch === '"') {
        quoted = true;
      } else if (!quoted && ch === separator) {
        cells.push(cell);
        cell = '';
      } else {
        cell += ch;
      }
    }
    cells.push(cell);
    return cells;
  }

  // The rows of the output, seen piece by piece: their count, the first kShownRows split into
  // cells, and every stride-th data row's betta, c, branch and z for the plot. The cells are
  // separated by separator, a decimal comma where it is ';'.
  function rowReader(separator) {
    let count = -1;  // the header is no data row
    let partial = [];
    const shown = [];
    let stride = 1;
    let sampled = [];

    function take(line) {
      ++count;
      const cells = cellsOf(line, separator);
      if (count <= kShownRows) shown.push(cells);
      if (count === 0 || (count - 1) % stride !== 0) return;
      if (cells[2] === 'invalid') return;
      const z = separator === ';' ? cells[4].replace(',', '.') : cells[4];
      sampled.push({ index: count - 1, betta: valueOf(cells[0]), c: valueOf(cells[1]),
                     branch: cells[2], z });
      if (sampled.length >= 2 * kMostPoints) {
        stride *= 2;
        sampled = sampled.filter((point) => point.index % stride === 0);
      }
    }

    // Only the rows that are shown or sampled are decoded.
    function wanted(next) {
      return next <= kShownRows || (next - 1) % stride === 0;
    }

    function piece(bytes) {
      let begin = 0;
      for (let end = bytes.indexOf(10); end >= 0; end = bytes.indexOf(10, begin)) {
        if (partial.length > 0) {
          partial.push(bytes.subarray(begin, end));
          take(partial.map((part) => decoder.decode(part)).join(''));
          partial = [];
        } else if (wanted(count + 1)) {
          take(decoder.decode(bytes.subarray(begin, end)));
        } else {
          ++count;
        }
        begin = end + 1;
      }
      if (begin < bytes.length) partial.push(bytes.slice(begin));
    }

    function finish() {
      if (partial.length > 0) take(partial.map((part) => decoder.decode(part)).join(''));
      partial = [];
      let points = sampled;
      let every = stride;
      if (points.length > kMostPoints) {
        const more = Math.ceil(points.length / kMostPoints);
        every *= more;
        points = points.filter((point, i) => i % more === 0);
      }
      return { count: Math.max(0, count), shown, plot: { stride: every, points } };
    }

    return { piece, finish };
  }

  // Bytes kept in parts of a blob as they come.
  function blobWriter(type) {
    const parts = [];
    let pending = [];
    let size = 0;
    function flush() {
      if (pending.length > 0) parts.push(new Blob(pending));
      pending = [];
      size = 0;
    }
    return {
      write(bytes) {
        pending.push(bytes);
        size += bytes.length;
        if (size >= kBlobPart) flush();
      },
      finish() {
        flush();
        return new Blob(parts, { type });
      },
    };
  }

  async function bytesOf(source) {
    return source instanceof Blob ? new Uint8Array(await source.arrayBuffer()) : source;
  }

  // A file that can no longer be read (moved, removed), or a run that fails, is said so, not
  // left unanswered.
  async function run(message) {
    try {
      await runOn(await bytesOf(message.source), message);
    } catch (error) {
      self.postMessage({ kind: 'done', id: message.id, error: error.message });
    }
  }

  async function runOn(bytes, { id, csv, decimalComma, trace, fields, language }) {
    const type = `${csv || decimalComma ? 'text/csv' : 'text/tab-separated-values'};charset=utf-8`;
    const output = blobWriter(type);
    const messageText = blobWriter('text/plain;charset=utf-8');
    const rows = rowReader(decimalComma ? ';' : csv ? ',' : '\t');
    const messages = [];
    let messageCount = 0;
    // The messages since the last piece of rows, for the blob.
    let newMessages = [];
    const notes = [];
    let reported = 0;
    const started = performance.now();
    const encoder = new TextEncoder();
    const keepMessages = () => {
      if (newMessages.length === 0) return;
      messageText.write(encoder.encode(`${newMessages.join('\n')}\n`));
      newMessages = [];
    };
    const options = {
      csv, decimalComma, trace, fields, language,
      onMessage: (line) => {
        newMessages.push(line);
        messageCount += 1;
        if (messages.length < kShownMessages) messages.push(line);
      },
      onNote: (line) => {
        if (notes.length < kShownMessages) notes.push(line);
      },
    };
    const status = (await tables).tableBytes(bytes, options, (piece, done) => {
      keepMessages();
      output.write(piece);
      rows.piece(piece);
      const now = performance.now();
      if (now - reported > 50) {
        reported = now;
        self.postMessage({ kind: 'progress', id, done, total: bytes.length });
      }
    });
    keepMessages();
    const seconds = (performance.now() - started) / 1000;
    const { count, shown, plot } = rows.finish();
    plot.branches = (await tables).branches;
    self.postMessage({ kind: 'done', id, status, seconds, count, shown, plot, messages,
                       messageCount, notes, blob: output.finish(),
                       messageBlob: messageText.finish() });
  }

  // Whether each text is a number as the table reads a line's number: the text as betta of a
  // line of its own, with 0 for c. A text the reader takes for a comment or a blank gives no row.
  async function numbers(message) {
    const table = await tables;
    const valid = message.texts.map((text) => {
      const rows = table.table(`${text} 0\n`).split('\n');
      return rows.length === 3 && rows[1].split('\t')[2] !== 'invalid';
    });
    self.postMessage({ kind: 'numbers', id: message.id, valid });
  }

  self.onmessage = async (event) => {
    const message = event.data;
    if (message.kind === 'module') {
      tables = self.zvalueApi.tables(message.module);
      await tables;
      self.postMessage({ kind: 'ready' });
    } else if (message.kind === 'numbers') {
      await numbers(message);
    } else {
      await run(message);
    }
  };
}
