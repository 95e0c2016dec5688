// The table page: pairs from the text area, a file or a range, zvalue-table's rows from the
// module in a worker, shown as a table and a plot and offered as TSV and CSV downloads of the
// very bytes the program prints. Nothing from the input is ever parsed as markup.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  // The page shows this many rows; the downloads and the plot have them all.
  const kShownRows = 1000;
  const kShownMessages = 100;
  // A run that takes longer than this shows its progress.
  const kProgressAfterMs = 200;
  const kMostRangePairs = 100000;

  let worker = null;
  let nextId = 1;
  const runs = new Map();
  // The input of the shown result (bytes) and its outputs by format.
  let input = { bytes: new Uint8Array(0), name: '' };
  let results = new Map();
  let lastRows = null;

  function startWorker(module) {
    const source = [
      zvalueApiDefine.toString(), '\nzvalueApiDefine(self);\n',
      '(', zvalueTableWorker.toString(), ')(self);\n',
    ];
    const url = URL.createObjectURL(new Blob(source, { type: 'text/javascript' }));
    worker = new Worker(url);
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.kind === 'ready') {
        document.body.dataset.ready = 'true';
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

  // zvalue-table's output for the input in one format, computed once.
  function rowsOf(format) {
    const key = `${format.csv ? 'csv' : 'tsv'}${format.trace ? '+trace' : ''}`;
    if (results.has(key)) return results.get(key);
    const id = nextId++;
    const started = performance.now();
    const progress = $('progress');
    const promise = new Promise((resolve) => {
      runs.set(id, {
        resolve,
        progress(fraction) {
          if (performance.now() - started < kProgressAfterMs) return;
          progress.hidden = false;
          progress.value = fraction;
          $('status').textContent = `Вычисляется… ${Math.floor(fraction * 100)} %`;
        },
      });
      // The messages in the page's language.
      worker.postMessage({ kind: 'run', id, bytes: input.bytes, csv: format.csv,
                           trace: format.trace, language: document.documentElement.lang });
    }).then((message) => {
      progress.hidden = true;
      // The module's time in the worker, and the time the page waited for it.
      message.waited = (performance.now() - started) / 1000;
      return message;
    });
    results.set(key, promise);
    return promise;
  }

  function setInput(bytes, name) {
    input = { bytes, name };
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

  // The rows, the messages beside the invalid ones, the summary and the plot.
  function show(message) {
    const text = decoder.decode(message.rows);
    const lines = text.split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    const rows = lines.map((line) => line.split('\t'));
    lastRows = rows;
    const table = $('rows');
    table.replaceChildren();
    const head = document.createElement('thead');
    head.appendChild(cellRow([...rows[0], 'сообщение'], 'th'));
    table.appendChild(head);
    const body = document.createElement('tbody');
    let invalid = 0;
    for (let i = 1; i < rows.length; ++i) {
      const isInvalid = rows[i][2] === 'invalid';
      const what = isInvalid ? shortMessage(message.messages[invalid++] || '') : '';
      if (i > kShownRows) continue;
      const tr = cellRow([...rows[i], what], 'td');
      if (isInvalid) {
        tr.className = 'invalid';
        tr.title = what;
      }
      body.appendChild(tr);
    }
    table.appendChild(body);

    const list = $('messages');
    list.replaceChildren();
    for (const line of message.messages.slice(0, kShownMessages)) {
      const item = document.createElement('li');
      item.textContent = shortMessage(line);
      list.appendChild(item);
    }
    if (message.messages.length > kShownMessages) {
      const item = document.createElement('li');
      item.textContent = `… и ещё ${message.messages.length - kShownMessages}`;
      list.appendChild(item);
    }
    const count = rows.length - 1;
    $('rows-note').textContent = count > kShownRows
      ? `Показаны первые ${kShownRows} строк из ${count}; в файлах для скачивания все.` : '';
    $('summary').textContent = `Строк: ${count}, из них неверных: ${message.messages.length}` +
      ` (${message.waited.toFixed(2)} с).`;
    $('results').hidden = false;
    drawPlot();
  }

  // "zvalue-table: (standard input):3: betta is not a number: abc 2", in any language, as
  // "строка 3: …".
  function shortMessage(line) {
    const match = /^zvalue-table: \([^)]*\):(\d+): (.*)$/s.exec(line);
    return match ? `строка ${match[1]}: ${match[2]}` : line;
  }

  function drawPlot() {
    if (!lastRows) return;
    const axis = $('plot-axis').value;
    $('plot').replaceChildren(zvaluePlot(lastRows, axis));
  }

  async function compute() {
    if (!worker) return;
    const format = { csv: false, trace: $('trace').checked };
    $('status').textContent = 'Вычисляется…';
    const message = await rowsOf(format);
    $('status').textContent = '';
    show(message);
  }

  function download(csv) {
    const format = { csv, trace: $('trace').checked };
    rowsOf(format).then((message) => {
      const type = csv ? 'text/csv' : 'text/tab-separated-values';
      const url = URL.createObjectURL(new Blob([message.rows], { type: `${type};charset=utf-8` }));
      const link = document.createElement('a');
      link.href = url;
      const base = (input.name || 'zvalue').replace(/\.[^.]*$/, '');
      link.download = `${base}${format.trace ? '-trace' : ''}.${csv ? 'csv' : 'tsv'}`;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
    });
  }

  function takeText() {
    setInput(encoder.encode($('pairs').value), '');
    $('file-name').textContent = '';
    $('file').value = '';
  }

  async function takeFile(file) {
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    setInput(bytes, file.name);
    $('file-name').textContent = `Файл: ${file.name} (${bytes.length} байт)`;
    compute();
  }

  // A range number: digits with at most one decimal point, nothing else.
  function decimalOf(text, name) {
    const trimmed = text.trim();
    if (/^[+-]?\d*,\d+$/.test(trimmed)) {
      throw new Error(`${name}: дробная часть отделяется точкой (${trimmed.replace(',', '.')})`);
    }
    const match = /^([+-]?)(\d*)(?:\.(\d*))?$/.exec(trimmed);
    if (!match || (match[2] === '' && !match[3])) throw new Error(`${name}: не число: ${trimmed}`);
    return { sign: match[1] === '-' ? -1n : 1n, whole: match[2] || '0', fraction: match[3] || '' };
  }

  // The values from, from + step, ... up to to, in exact decimal arithmetic, so that no binary
  // rounding creeps into the texts: 0.1 steps give 0.3, not 0.30000000000000004.
  function rangeTexts(fromText, toText, stepText) {
    const parts = [decimalOf(fromText, 'от'), decimalOf(toText, 'до'), decimalOf(stepText, 'шаг')];
    const decimals = Math.max(...parts.map((p) => p.fraction.length));
    const scaled = parts.map((p) => p.sign * BigInt(p.whole + p.fraction.padEnd(decimals, '0')));
    const [from, to, step] = scaled;
    if (step <= 0n) throw new Error('шаг: должен быть больше нуля');
    if (to < from) throw new Error('до: должно быть не меньше, чем от');
    const count = (to - from) / step + 1n;
    if (count > BigInt(kMostRangePairs)) {
      throw new Error(`слишком много пар: ${count}; не больше ${kMostRangePairs}`);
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

  function makeRange(event) {
    event.preventDefault();
    $('range-error').textContent = '';
    try {
      const vary = document.querySelector('input[name="vary"]:checked').value;
      const fixed = $('range-fixed').value.trim();
      if (fixed === '' || /[\s,;"]/.test(fixed)) {
        throw new Error(`${vary === 'betta' ? 'c' : 'betta'}: одно число, дробная часть через точку`);
      }
      const texts = rangeTexts($('range-from').value, $('range-to').value, $('range-step').value);
      const lines = texts.map((t) => (vary === 'betta' ? `${t} ${fixed}` : `${fixed} ${t}`));
      $('pairs').value = `${lines.join('\n')}\n`;
      $('plot-axis').value = vary;
      takeText();
      compute();
    } catch (error) {
      $('range-error').textContent = error.message;
    }
  }

  function setUp() {
    let typing = 0;
    $('pairs').addEventListener('input', () => {
      clearTimeout(typing);
      typing = setTimeout(() => { takeText(); compute(); }, 400);
    });
    $('compute').addEventListener('click', () => {
      if (!input.name) takeText();
      results = new Map();
      compute();
    });
    $('trace').addEventListener('change', compute);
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
    $('download-tsv').addEventListener('click', () => download(false));
    $('download-csv').addEventListener('click', () => download(true));
    $('plot-axis').addEventListener('change', drawPlot);
    $('range-form').addEventListener('submit', makeRange);
    for (const radio of document.querySelectorAll('input[name="vary"]')) {
      radio.addEventListener('change', () => {
        $('fixed-name').textContent = radio.value === 'betta' ? 'c' : 'betta';
      });
    }
    zvalueApi.compile().then(startWorker).catch((error) => {
      $('status').textContent = `Модуль не загрузился: ${error.message}`;
    });
  }

  setUp();
  // For scripts driving the page (the tests): the output of the current input in a format.
  window.zvalueTablePage = {
    rowsOf: (format) => rowsOf(format).then((m) => ({ rows: m.rows, messages: m.messages,
                                                      status: m.status, seconds: m.seconds,
                                                      waited: m.waited })),
    setText(text) { $('pairs').value = text; takeText(); return compute(); },
    setBytes(bytes, shown = true) { setInput(bytes, ''); return shown ? compute() : null; },
  };
})();
