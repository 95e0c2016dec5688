// The table page's worker: the module's rows for the page's input, piece by piece, with the
// progress, so that the page stays responsive. Started from a blob of this function's text and
// the module code (zvalue-api.js), which pages opened from disk can do too.
function zvalueTableWorker(self) {
  'use strict';
  // The module's table functions, once they are there.
  let tables = null;

  function joined(pieces, size) {
    const all = new Uint8Array(size);
    let at = 0;
    for (const piece of pieces) {
      all.set(piece, at);
      at += piece.length;
    }
    return all;
  }

  self.onmessage = async (event) => {
    const message = event.data;
    if (message.kind === 'module') {
      tables = self.zvalueApi.tables(message.module);
      await tables;
      self.postMessage({ kind: 'ready' });
      return;
    }
    const { id, bytes, csv, trace, language } = message;
    const pieces = [];
    const messages = [];
    let size = 0;
    let reported = 0;
    const started = performance.now();
    const status = (await tables).tableBytes(bytes, { csv, trace, language }, (rows, text, done) => {
      pieces.push(rows);
      size += rows.length;
      if (text) messages.push(...text.slice(0, -1).split('\n'));
      const now = performance.now();
      if (now - reported > 50) {
        reported = now;
        self.postMessage({ kind: 'progress', id, done, total: bytes.length });
      }
    });
    const rows = joined(pieces, size);
    const seconds = (performance.now() - started) / 1000;
    self.postMessage({ kind: 'done', id, rows, messages, status, seconds }, [rows.buffer]);
  };
}
