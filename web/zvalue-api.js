// zvalue's wasm module from a script: instantiating it, zvalue-table's rows (the table of
// zvalue-table.js), the dialogue's result row, and a dialogue driven by a terminal. A classic
// script, so that pages opened from disk can use it; zvalue.mjs and the table's worker take the
// same code.
function zvalueApiDefine(global) {
  'use strict';
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  function bytesOfBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // A classic script of the page's folder, run once.
  const scripts = new Map();
  function loadScript(src) {
    if (!scripts.has(src)) {
      scripts.set(src, new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = src;
        script.onload = resolve;
        script.onerror = () => reject(new Error(`${src} did not load`));
        document.head.appendChild(script);
      }));
    }
    return scripts.get(src);
  }

  // A promise kept in the first task after the page's first contentful paint, however long
  // that takes; at once where no paint is coming: a page not shown (a tab in the background,
  // or one put there before its paint), or a browser that does not tell of paints.
  function afterFirstPaint() {
    return new Promise((resolve) => {
      const later = () => setTimeout(resolve, 0);
      const painted = (entries) => entries.some((e) => e.name === 'first-contentful-paint');
      if (painted(performance.getEntriesByType('paint')) || document.hidden ||
          !PerformanceObserver.supportedEntryTypes?.includes('paint')) return later();
      const observer = new PerformanceObserver((list) => {
        if (!painted(list.getEntries())) return;
        observer.disconnect();
        later();
      });
      observer.observe({ type: 'paint', buffered: true });
      document.addEventListener('visibilitychange', later, { once: true });
    });
  }

  // The module this engine runs (zvalue-simd.js, joined before this script).
  const moduleName = zvalueRunsSimd128() ? 'zvalue' : 'zvalue-plain';

  // The page's module, loaded once: fetched as a file when the page is served, and from its
  // base64 copy (zvalue-wasm.js or zvalue-plain-wasm.js, loaded only then) when the page is
  // opened from disk, where nothing can be fetched.
  let pageModule = null;
  function loadModule() {
    if (!pageModule) {
      const served = /^https?:$/.test(global.location.protocol);
      pageModule = (served
        ? fetch(`${moduleName}.wasm`).then((response) => {
          if (!response.ok) throw new Error(`${moduleName}.wasm: ${response.status}`);
          return response.arrayBuffer();
        })
        : loadScript(`${moduleName}-wasm.js`).then(() => bytesOfBase64(global.zvalueWasmBase64)))
        .then((bytes) => WebAssembly.compile(bytes))
        .catch((error) => {
          pageModule = null;  // a later call tries again
          throw error;
        });
    }
    return pageModule;
  }

  // The module compiled from bytes, or the page's own.
  function compile(bytes) {
    return bytes ? WebAssembly.compile(bytes) : loadModule();
  }

  function notInATable() {
    throw new Error('zvalue: the dialogue\'s console is not connected');
  }
  const tableImports = {
    env: { zv_read_keys: notInATable, zv_write: notInATable, zv_now: notInATable,
           zv_screen: notInATable, zv_finish: notInATable },
  };

  // The table (zvalue-table.js, joined before this script) and the result row on one instance
  // of the module.
  async function tables(module) {
    const instance = await WebAssembly.instantiate(module, tableImports);
    const e = instance.exports;
    e._initialize();
    // The language of the messages of a table whose options give none.
    let messagesLanguage = '';
    const { table, tableResult, tableBytes, branches } = zvalueTableOf(e, () => messagesLanguage);

    // The messages from now on in the language of a tag such as 'ru' or 'en-GB', from the same
    // catalogs as zvalue-table's; English for a language without one.
    function language(tag) {
      messagesLanguage = String(tag || '');
    }

    // The row the dialogue shows for betta and c typed at its prompts.
    function evaluate(bettaText, cText) {
      const betta = encoder.encode(String(bettaText));
      const c = encoder.encode(String(cText));
      const both = new Uint8Array(betta.length + c.length);
      both.set(betta);
      both.set(c, betta.length);
      new Uint8Array(e.memory.buffer, e.zv_input(both.length), both.length).set(both);
      e.zv_evaluate(betta.length, c.length);
      return decoder.decode(new Uint8Array(e.memory.buffer, e.zv_output(), e.zv_output_size()));
    }

    return { table, tableResult, tableBytes, branches, evaluate, language };
  }

  // One dialogue on a terminal: terminal.write(text) shows its output, terminal.rows and
  // terminal.cols give its size (25 by 80 where it has none) and terminal.buffer.active its
  // cursor, as xterm.js's do; keys(bytes) is to be called with the bytes of each key typed, and
  // resized() when the terminal has changed its size; onEnd(status) comes when the run ends. The
  // module waits for keys by unwinding its stack into its unwind buffer and returning, and is
  // called again to rewind it when keys come, the time runs out or the size changes.
  async function dialogue(module, terminal, onEnd) {
    let e = null;
    let waiting = null;  // the timeout of a wait for keys
    let rewinding = false;
    let ended = false;
    let timer = 0;
    let resizedMeanwhile = false;
    const pending = [];
    const outputDecoder = new TextDecoder();

    function takeKeys(pointer, capacity) {
      const room = new Uint8Array(e.memory.buffer, pointer, capacity);
      let count = 0;
      while (pending.length > 0 && count < capacity) {
        const bytes = pending[0];
        const n = Math.min(bytes.length, capacity - count);
        room.set(bytes.subarray(0, n), count);
        count += n;
        if (n === bytes.length) pending.shift(); else pending[0] = bytes.subarray(n);
      }
      return count;
    }

    const imports = {
      env: {
        zv_read_keys(pointer, capacity, timeoutMs) {
          if (rewinding) {
            e.asyncify_stop_rewind();
            rewinding = false;
            const count = takeKeys(pointer, capacity);
            if (count > 0 || !resizedMeanwhile) return count;
            resizedMeanwhile = false;
            return -1;
          }
          if (pending.length > 0 || timeoutMs === 0) return takeKeys(pointer, capacity);
          waiting = { timeoutMs };
          unwind();
          return 0;
        },
        zv_write(pointer, count) {
          const bytes = new Uint8Array(e.memory.buffer, pointer, count);
          terminal.write(outputDecoder.decode(bytes, { stream: true }));
        },
        zv_now: () => performance.now(),
        zv_screen(pointer) {
          new Int32Array(e.memory.buffer, pointer, 2).set([terminal.rows || 25, terminal.cols || 80]);
        },
        zv_finish(status) {
          ended = true;
          unwind();
          setTimeout(() => onEnd(status), 0);
        },
      },
    };
    const instance = await WebAssembly.instantiate(module, imports);
    e = instance.exports;
    e._initialize();
    const unwindBuffer = e.zv_unwind_buffer();

    // The unwound stack goes at the start of the buffer's room, after its two addresses.
    function unwind() {
      new Uint32Array(e.memory.buffer, unwindBuffer, 1)[0] = unwindBuffer + 8;
      e.asyncify_start_unwind(unwindBuffer);
    }

    function resume() {
      timer = 0;
      waiting = null;
      rewinding = true;
      e.asyncify_start_rewind(unwindBuffer);
      run();
    }

    function run() {
      e.zv_dialogue();
      e.asyncify_stop_unwind();
      if (ended) return;
      if (waiting.timeoutMs > 0) timer = setTimeout(resume, waiting.timeoutMs);
    }

    function keys(bytes) {
      if (ended) return;
      pending.push(typeof bytes === 'string' ? encoder.encode(bytes) : bytes);
      if (waiting && !rewinding) {
        if (timer) clearTimeout(timer);
        resume();
      }
    }

    // The module takes the new size from the terminal; a wait for keys ends for it at once.
    function resized() {
      if (ended || !waiting || rewinding) return;
      if (timer) clearTimeout(timer);
      resizedMeanwhile = true;
      resume();
    }

    setTimeout(run, 0);
    return { keys, resized, get ended() { return ended; } };
  }

  global.zvalueApi = { compile, tables, dialogue, bytesOfBase64, loadScript, afterFirstPaint,
                       moduleName };
}
zvalueApiDefine(globalThis);
