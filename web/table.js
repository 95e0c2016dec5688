// The table page: pairs from the text area, a file or a range, zvalue-table's rows from the
// module in a worker, shown as a table and a plot and offered as TSV, CSV and decimal-comma CSV
// downloads of the very bytes the program prints. The worker keeps the rows; the page gets the counts, the rows
// it shows, the plot's points and the downloads as blobs. Nothing from the input is ever parsed
// as markup.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const site = globalThis.zvalueSite;
  const say = site.say;
  const encoder = new TextEncoder();
  const kShownMessages = 100;
  const kRowsATask = 250;
  // A run that takes longer than this shows its progress.
  const kProgressAfterMs = 200;
  const kMostRangePairs = 100000;
  // A paste longer than this goes to the calculation, not into the text area, which would
  // take the browser many seconds to lay out.
  const kLargePaste = 1 << 20;

  let worker = null;
  let markReady;
  const ready = new Promise((resolve) => { markReady = resolve; });
  let nextId = 1;
  const runs = new Map();
  // The input of the shown result (bytes, or a file the worker reads) and its outputs by format.
  let input = { source: new Uint8Array(0), name: '', size: 0 };
  let results = new Map();
  let shownResult = null;
  let showing = 0;  // the number of the latest result shown
  let status = null;  // the status line's words: a key of say() and its values

  function startWorker(module) {
    const source = [
      zvalueRunsSimd128.toString(), '\n', zvalueTableOf.toString(), '\n',
      zvalueApiDefine.toString(), '\nzvalueApiDefine(self);\n',
      '(', zvalueTableWorker.toString(), ')(self);\n',
    ];
    const url = URL.createObjectURL(new Blob(source, { type: 'text/javascript' }));
    worker = new Worker(url);
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.kind === 'ready') {
        document.body.dataset.ready = 'true';
        markReady();
        return;
      }
      const run = runs.get(message.id);
      if (!run) return;
      if (message.kind === 'progress') {
        run.progress(message.done / Math.max(1, message.total));
      } else {
        runs.delete(message.id);
        run.resolve(message);
      }
    };
    worker.postMessage({ kind: 'module', module });
  }

  // A question to the worker, answered by one message of the same id.
  function ask(message, progress = () => {}) {
    const id = nextId++;
    return ready.then(() => new Promise((resolve) => {
      runs.set(id, { resolve, progress });
      worker.postMessage({ ...message, id });
    }));
  }

  function setStatus(key, ...values) {
    status = key ? { key, values } : null;
    $('status').textContent = key ? say(key, ...values) : '';
  }

  // The options of zvalue-table for the output in a form: 'tsv', 'csv' or 'decimal-comma'.
  const kForms = { 'tsv': { csv: false, decimalComma: false },
                   'csv': { csv: true, decimalComma: false },
                   'decimal-comma': { csv: true, decimalComma: true } };

  // betta and c from two columns, as --fields B,C: both numbers, or neither for the pair alone;
  // null, and the error shown, for anything else.
  function chosenFields() {
    const inputs = [$('field-betta'), $('field-c')];
    const texts = inputs.map((input) => input.value.trim());
    const valid = texts.every((text) => /^\d{1,7}$/.test(text) && Number(text) >= 1);
    // A number field gives '' for a text that is no number at all.
    const typed = inputs.some((input) => input.validity.badInput) || texts.some((text) => text);
    const error = typed && !valid;
    $('fields-error').textContent = error ? say('fields.both') : '';
    for (const input of inputs) input.setAttribute('aria-invalid', error ? 'true' : 'false');
    if (error) return null;
    return { fields: valid ? texts.map(Number) : undefined };
  }

  // The format the form chooses, the output's form given or the one chosen; null while the
  // columns are not valid.
  function chosenFormat(form = $('form').value) {
    const chosen = chosenFields();
    return chosen && { ...kForms[form], trace: $('trace').checked, fields: chosen.fields };
  }

  // zvalue-table's output for the input in one format ({ csv, decimalComma, trace, fields },
  // as its options), with its messages in a language, computed once.
  function rowsOf(format, language = site.language) {
    const kind = format.decimalComma ? 'decimal-comma' : format.csv ? 'csv' : 'tsv';
    const fields = format.fields ? format.fields.join(',') : '';
    const key = `${kind}${format.trace ? '+trace' : ''}:${fields}:${language}`;
    if (results.has(key)) return results.get(key);
    const started = performance.now();
    const progress = $('progress');
    const promise = ask({ kind: 'run', source: input.source, csv: Boolean(format.csv),
                          decimalComma: Boolean(format.decimalComma),
                          trace: Boolean(format.trace), fields: format.fields, language },
                (fraction) => {
      if (performance.now() - started < kProgressAfterMs) return;
      progress.hidden = false;
      progress.value = fraction;
      setStatus('computing.part', Math.floor(fraction * 100));
    }).then((message) => {
      progress.hidden = true;
      if (message.error) {
        results.delete(key);
        throw new Error(message.error);
      }
      // The module's time in the worker, and the time the page waited for it.
      message.waited = (performance.now() - started) / 1000;
      message.language = language;
      return message;
    });
    results.set(key, promise);
    return promise;
  }

  function setInput(source, name) {
    input = { source, name, size: source.size ?? source.length };
    results = new Map();
  }

  function cellRow(cells, tag) {
    const tr = document.createElement('tr');
    for (const text of cells) {
      const cell = document.createElement(tag);
      cell.textContent = text;
      tr.appendChild(cell);
    }
    return tr;
  }

  // "zvalue-table: (standard input):3: betta is not a number: abc 2", in either language, as
  // "строка 3: …".
  function shortMessage(line) {
    const match = /^zvalue-table: \([^)]*\):(\d+): (.*)$/s.exec(line);
    return match ? say('line', match[1], match[2]) : line;
  }

  // "zvalue-table: (standard input):1: header: betta, c" as "строка 1 (пропущена): header:
  // betta, c".
  function shortNote(line) {
    const match = /^zvalue-table: \([^)]*\):(\d+): (.*)$/s.exec(line);
    return match ? say('note.line', match[1], match[2]) : line;
  }

  function listOf(id, lines, more = 0) {
    const list = $(id);
    list.replaceChildren();
    for (const line of lines) {
      const item = document.createElement('li');
      item.textContent = line;
      list.appendChild(item);
    }
    if (more > 0) {
      const item = document.createElement('li');
      item.textContent = say('more', more);
      list.appendChild(item);
    }
  }

  // The rows, the messages beside the invalid ones, the notes, the summary and the plot.
  function show(message) {
    shownResult = message;
    const [header, ...rows] = message.shown;
    const table = $('rows');
    table.replaceChildren();
    const head = document.createElement('thead');
    head.appendChild(cellRow([...header, say('column.message')], 'th'));
    table.appendChild(head);
    const body = document.createElement('tbody');
    table.appendChild(body);
    const shownNow = ++showing;
    let invalid = 0;
    // The rows in a few tasks, then the plot in one of its own, so that none keeps the page
    // busy long; a newer result stops the older one's tasks.
    function addRows(from) {
      const part = document.createDocumentFragment();
      for (const row of rows.slice(from, from + kRowsATask)) {
        const isInvalid = row[2] === 'invalid';
        const what = isInvalid ? shortMessage(message.messages[invalid++] || '') : '';
        const tr = cellRow([...row, what], 'td');
        if (isInvalid) {
          tr.className = 'invalid';
          tr.title = what;
        }
        part.appendChild(tr);
      }
      body.appendChild(part);
    }
    const done = new Promise((resolve) => {
      const next = (from) => {
        if (shownNow !== showing) return resolve();
        if (from >= rows.length) {
          drawPlot();
          // Shown whole, the module's words in this language: for scripts that wait for it.
          $('results').dataset.language = message.language;
          return resolve();
        }
        addRows(from);
        setTimeout(() => next(from + kRowsATask), 0);
      };
      next(0);
    });

    listOf('notes', message.notes.slice(0, kShownMessages).map(shortNote));
    listOf('messages', message.messages.slice(0, kShownMessages).map(shortMessage),
           message.messageCount - kShownMessages);
    $('rows-note').textContent = message.count > rows.length
      ? say('shown', rows.length, message.count) : '';
    $('summary').textContent = say('summary', message.count, message.messageCount,
                                   message.waited.toFixed(2));
    $('results').hidden = false;
    return done;
  }

  function drawPlot() {
    if (!shownResult) return;
    const axis = $('plot-axis').value;
    $('log-x-name').textContent = axis;
    const plot = zvaluePlot(shownResult.plot, axis, { logX: $('log-x').checked,
                                                      logZ: $('log-z').checked }, say);
    // The symmetric logarithmic scale is offered for an axis whose values span many decades.
    $('log-x').parentElement.hidden = !plot.wide.x;
    $('log-z').parentElement.hidden = !plot.wide.z;
    $('plot-log').hidden = !plot.wide.x && !plot.wide.z;
    $('plot').replaceChildren(plot.svg);
  }

  async function compute() {
    if (!worker) return;
    const format = chosenFormat();
    if (!format) return;
    setStatus('computing');
    let message;
    try {
      // The messages are told in the language chosen when they are shown: a run that ends after
      // the language changed is asked for again in the new one.
      for (let language = null; language !== site.language;) {
        language = site.language;
        message = await rowsOf(format, language);
      }
    } catch (error) {
      setStatus('failed', error.message);
      return;
    }
    setStatus(null);
    await show(message);
  }

  // The output as TSV, as CSV, or as CSV with semicolons and decimal commas (--decimal-comma),
  // for spreadsheets of locales that write 0,5.
  function download(kind) {
    const format = chosenFormat(kind);
    if (!format) return;
    rowsOf(format).then((message) => {
      const url = URL.createObjectURL(message.blob);
      const link = document.createElement('a');
      link.href = url;
      const base = (input.name || 'zvalue').replace(/\.[^.]*$/, '');
      const suffix = `${format.trace ? '-trace' : ''}${format.decimalComma ? '-decimal-comma' : ''}`;
      link.download = `${base}${suffix}.${kind === 'tsv' ? 'tsv' : 'csv'}`;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
    }).catch((error) => setStatus('failed', error.message));
  }

  function showFileName() {
    $('file-name').textContent = input.name ? say('file', input.name, input.size) : '';
  }

  function takeText() {
    setInput(encoder.encode($('pairs').value), '');
    $('file-name').textContent = '';
    $('file').value = '';
    $('paste-note').hidden = true;
  }

  // The worker reads the file itself; the page never holds its bytes.
  function takeFile(file) {
    if (!file) return;
    setInput(file, file.name);
    showFileName();
    $('paste-note').hidden = true;
    compute();
  }

  function showPasteNote() {
    $('paste-text').textContent = say('pasted', input.size);
    $('paste-choose').textContent = say('pasted.choose');
  }

  function takePaste(event) {
    const text = event.clipboardData?.getData('text/plain') || '';
    if (text.length <= kLargePaste) return;
    event.preventDefault();
    setInput(new Blob([text]), '');
    $('pairs').value = '';
    $('file-name').textContent = '';
    $('file').value = '';
    showPasteNote();
    $('paste-note').hidden = false;
    compute();
  }

  // A range number as exact decimal digits: sign × digits × 10^-scale, from a text that the
  // table's reader takes for a number (optional quotes, sign, digits, point, exponent; a minus
  // sign U+2212 is a minus).
  function decimalOf(text) {
    const match = /^"?([+\-\u2212]?)(\d*)(?:\.(\d*))?(?:[eE]([+\-\u2212]?\d+))?"?$/
      .exec(text.trim());
    if (!match) return null;
    const fraction = match[3] || '';
    return { negative: match[1] !== '' && match[1] !== '+',
             digits: BigInt(`${match[2]}${fraction}` || '0'),
             scale: fraction.length - Number((match[4] || '0').replace('\u2212', '-')) };
  }

  // The values from, from + step, ... up to to, in exact decimal arithmetic, so that no binary
  // rounding creeps into the texts: 0.1 steps give 0.3, not 0.30000000000000004.
  function rangeTexts(parts) {
    const decimals = Math.max(0, ...parts.map((p) => p.scale));
    const scaled = parts.map((p) => (p.negative ? -1n : 1n) * p.digits *
                                    10n ** BigInt(decimals - p.scale));
    const [from, to, step] = scaled;
    if (step <= 0n) throw new Error(say('range.step-positive'));
    if (to < from) throw new Error(say('range.order'));
    const count = (to - from) / step + 1n;
    if (count > BigInt(kMostRangePairs)) {
      throw new Error(say('range.too-many', count, kMostRangePairs));
    }
    const unit = 10n ** BigInt(decimals);
    const texts = [];
    for (let value = from; value <= to; value += step) {
      const negative = value < 0n;
      const magnitude = negative ? -value : value;
      let text = (magnitude / unit).toString();
      if (decimals > 0) {
        const fraction = (magnitude % unit).toString().padStart(decimals, '0').replace(/0+$/, '');
        if (fraction) text += `.${fraction}`;
      }
      texts.push(negative && magnitude !== 0n ? `-${text}` : text);
    }
    return texts;
  }

  const kRangeFields = ['from', 'to', 'step', 'fixed'];

  // Each field read by the table's own reader; a message beside each one it cannot read.
  async function makeRange(event) {
    event.preventDefault();
    const vary = document.querySelector('input[name="vary"]:checked').value;
    const names = { from: say('range.from'), to: say('range.to'), step: say('range.step'),
                    fixed: vary === 'betta' ? 'c' : 'betta' };
    const texts = kRangeFields.map((field) => $(`range-${field}`).value.trim());
    const { valid } = await ask({ kind: 'numbers', texts });
    let failed = false;
    kRangeFields.forEach((field, i) => {
      const text = texts[i];
      let error = '';
      if (text === '') {
        error = say('range.empty', names[field]);
      } else if (/^[+\-\u2212]?\d*,\d+$/.test(text)) {
        error = say('range.decimal-comma', names[field], text.replace(',', '.'));
      } else if (!valid[i] || /[\s,;]/.test(text) || (field !== 'fixed' && !decimalOf(text))) {
        error = say('range.not-a-number', names[field], text);
      }
      $(`range-${field}-error`).textContent = error;
      $(`range-${field}`).setAttribute('aria-invalid', error ? 'true' : 'false');
      failed ||= error !== '';
    });
    $('range-error').textContent = '';
    if (failed) return;
    try {
      const values = rangeTexts(texts.slice(0, 3).map(decimalOf));
      const fixed = texts[3];
      const lines = values.map((t) => (vary === 'betta' ? `${t} ${fixed}` : `${fixed} ${t}`));
      $('pairs').value = `${lines.join('\n')}\n`;
      $('plot-axis').value = vary;
      takeText();
      compute();
    } catch (error) {
      $('range-error').textContent = error.message;
    }
  }

  // The words the scripts wrote, again in the chosen language.
  function retell() {
    if (status) setStatus(status.key, ...status.values);
    if (input.name) showFileName();
    if (!$('paste-note').hidden) showPasteNote();
    if (shownResult) {
      show(shownResult);
      // And once more with the module's messages in the new language.
      if (shownResult.messageCount > 0 || (shownResult.notes || []).length > 0) compute();
    }
    if ($('fields-error').textContent) chosenFields();
    for (const field of kRangeFields) $(`range-${field}-error`).textContent = '';
    $('range-error').textContent = '';
  }

  function setUp() {
    let typing = 0;
    $('pairs').addEventListener('input', () => {
      clearTimeout(typing);
      typing = setTimeout(() => { takeText(); compute(); }, 400);
    });
    $('pairs').addEventListener('paste', takePaste);
    $('paste-choose').addEventListener('click', () => $('file').click());
    $('compute').addEventListener('click', () => {
      if (!input.name && $('paste-note').hidden) takeText();
      results = new Map();
      compute();
    });
    for (const id of ['trace', 'form', 'field-betta', 'field-c']) {
      $(id).addEventListener('change', compute);
    }
    $('file').addEventListener('change', (event) => takeFile(event.target.files[0]));
    const drop = $('drop');
    drop.addEventListener('dragover', (event) => {
      event.preventDefault();
      drop.classList.add('dragging');
    });
    drop.addEventListener('dragleave', () => drop.classList.remove('dragging'));
    drop.addEventListener('drop', (event) => {
      event.preventDefault();
      drop.classList.remove('dragging');
      takeFile(event.dataTransfer.files[0]);
    });
    for (const kind of ['tsv', 'csv', 'decimal-comma']) {
      $(`download-${kind}`).addEventListener('click', () => download(kind));
    }
    for (const id of ['plot-axis', 'log-x', 'log-z']) $(id).addEventListener('change', drawPlot);
    $('range-form').addEventListener('submit', makeRange);
    for (const radio of document.querySelectorAll('input[name="vary"]')) {
      radio.addEventListener('change', () => {
        $('fixed-name').textContent = radio.value === 'betta' ? 'c' : 'betta';
      });
    }
    site.onChange(retell);
    zvalueApi.afterFirstPaint().then(() => zvalueApi.compile()).then(startWorker)
      .catch((error) => setStatus('unloaded', error.message));
  }

  setUp();
  // For scripts driving the page (the tests): the whole output of the current input in a
  // format (with its messages in format.language, else the page's), which the page itself never
  // holds.
  window.zvalueTablePage = {
    async rowsOf(format) {
      const m = await rowsOf(format, format.language);
      const messages = await m.messageBlob.text();
      return { rows: new Uint8Array(await m.blob.arrayBuffer()),
               messages: messages ? messages.slice(0, -1).split('\n') : [], notes: m.notes,
               status: m.status, seconds: m.seconds, waited: m.waited };
    },
    setText(text) { $('pairs').value = text; takeText(); return compute(); },
    setBytes(bytes, shown = true) { setInput(bytes, ''); return shown ? compute() : null; },
  };
})();
