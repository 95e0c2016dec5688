// The dialogue page: the program's own dialogue from the module, on a terminal of 25 rows and
// 80 columns, or as many as fit its place on a narrower screen, light grey on black. The
// terminal library and the module load after the page is first painted, into the place the page
// keeps for the terminal. When a run ends the page says so below the terminal and offers a new
// one, on a key or the button.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const site = globalThis.zvalueSite;

  let terminal = null;
  let module = null;
  let run = null;
  let ended = true;
  let lastStatus = null;

  function showEnding() {
    if (lastStatus === null) return;
    const known = [0, 1, 255].includes(lastStatus);
    $('notice-text').textContent = `${known ? site.say(`ended.${lastStatus}`)
      : site.say('ended.other', lastStatus)} ${site.say('ended.again')}`;
  }

  async function startRun() {
    $('notice').hidden = true;
    lastStatus = null;
    document.body.dataset.status = '';
    terminal.reset();
    terminal.focus();
    $('spoken').replaceChildren();
    promptDue = true;
    ended = false;
    run = await zvalueApi.dialogue(module, terminal, (status) => {
      ended = true;
      lastStatus = status;
      document.body.dataset.status = String(status);
      showEnding();
      $('notice').hidden = false;
    });
    document.body.dataset.running = 'true';
  }

  const kColumns = 80;
  const kRows = 25;

  // The columns that fit the terminal's place, at most 80: its cells are as wide as the
  // terminal's screen is wide for its columns. A run learns the new size from the terminal and
  // draws the line being typed again.
  function fitColumns() {
    const place = $('terminal');
    const screen = place.querySelector('.xterm-screen');
    const cell = screen ? screen.getBoundingClientRect().width / terminal.cols : 0;
    if (!(cell > 0)) return;
    const style = getComputedStyle(place);
    const room = place.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    // A hundredth of a cell more, for the rounding of the widths.
    const columns = Math.max(2, Math.min(kColumns, Math.floor(room / cell + 0.01)));
    if (columns === terminal.cols) return;
    terminal.resize(columns, kRows);
    run?.resized();
  }

  function openTerminal() {
    terminal = new Terminal({
      cols: kColumns,
      rows: kRows,
      cursorBlink: true,
      fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Consolas, "Courier New", monospace',
      fontSize: 16,
      theme: { background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa' },
      scrollback: 0,
    });
    $('terminal-loading').remove();
    terminal.open($('terminal'));
    fitColumns();
    // The place, and the cells, which change with the font.
    const observer = new ResizeObserver(fitColumns);
    observer.observe($('terminal'));
    observer.observe($('terminal').querySelector('.xterm-screen'));
    speakRows();
    terminal.onData((data) => {
      if (ended) {
        if (module) startRun();
        return;
      }
      run.keys(data);
    });
  }

  // What a screen reader says of the dialogue, through a live region beside the terminal: each
  // row the program finishes, and the row it then writes before it waits for keys (a prompt),
  // once the output has paused. The keys typed are echoed by the screen reader itself.
  // (xterm.js's own screen reader mode would lose characters typed without a key, such as
  // the minus sign U+2212.)
  const kSpokenRows = 20;
  const kPromptPauseMs = 150;
  let promptDue = true;
  let promptTimer = 0;

  function rowText(y) {
    const buffer = terminal.buffer.active;
    return buffer.getLine(buffer.viewportY + y).translateToString(true).trimEnd();
  }

  function speak(text) {
    if (!text) return;
    const log = $('spoken');
    const line = document.createElement('p');
    line.textContent = text;
    log.appendChild(line);
    while (log.childElementCount > kSpokenRows) log.firstElementChild.remove();
  }

  function speakRows() {
    terminal.onLineFeed(() => {
      speak(rowText(terminal.buffer.active.cursorY - 1));
      promptDue = true;
    });
    terminal.onWriteParsed(() => {
      if (!promptDue) return;
      clearTimeout(promptTimer);
      promptTimer = setTimeout(() => {
        promptDue = false;
        speak(rowText(terminal.buffer.active.cursorY));
      }, kPromptPauseMs);
    });
  }

  // The terminal's style sheet, then its script.
  function loadTerminal() {
    const sheet = document.createElement('link');
    sheet.rel = 'stylesheet';
    sheet.href = 'xterm/xterm.css';
    const styled = new Promise((resolve, reject) => {
      sheet.onload = resolve;
      sheet.onerror = () => reject(new Error('xterm/xterm.css did not load'));
    });
    document.head.appendChild(sheet);
    return Promise.all([styled, zvalueApi.loadScript('xterm/xterm.js')]);
  }

  $('again').addEventListener('click', () => {
    if (terminal && module) startRun();
  });
  site.onChange(showEnding);

  // For scripts driving the page (the tests): the terminal's rows as text without the blanks at
  // their ends, the cursor, and the columns.
  window.zvalueDialoguePage = {
    screen() {
      const buffer = terminal.buffer.active;
      const rows = [];
      for (let i = 0; i < terminal.rows; ++i) {
        rows.push(buffer.getLine(buffer.viewportY + i).translateToString(true).trimEnd());
      }
      return rows;
    },
    cursor: () => [terminal.buffer.active.cursorY, terminal.buffer.active.cursorX],
    columns: () => terminal.cols,
  };

  // The next task, so that each step of the start keeps the page busy briefly.
  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

  zvalueApi.afterFirstPaint()
    .then(() => Promise.all([loadTerminal(), zvalueApi.compile()]))
    .then(async ([, compiled]) => {
      module = compiled;
      await nextTask();
      openTerminal();
      await nextTask();
      await startRun();
    })
    .catch((error) => {
      $('notice-text').textContent = site.say('unloaded', error.message);
      $('notice').hidden = false;
    });
})();
