// The dialogue page: the program's own dialogue from the module, on an 80 by 25 terminal in
// the page, light grey on black. When a run ends the page says so below the terminal and
// offers a new one, on a key or the button.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const kEndings = {
    0: 'Работа окончена.',
    1: 'Работа окончена: число введено неверно.',
    255: 'Работа прервана клавишей Ctrl-\\.',
  };

  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    cursorBlink: true,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Consolas, "Courier New", monospace',
    fontSize: 16,
    theme: { background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa' },
    scrollback: 0,
  });
  terminal.open($('terminal'));

  let module = null;
  let run = null;
  let ended = true;

  async function startRun() {
    $('notice').hidden = true;
    document.body.dataset.status = '';
    terminal.reset();
    terminal.focus();
    ended = false;
    run = await zvalueApi.dialogue(module, terminal, (status) => {
      ended = true;
      document.body.dataset.status = String(status);
      $('notice-text').textContent =
        `${kEndings[status] || `Работа окончена (код ${status}).`} ` +
        'Новый запуск — любая клавиша или кнопка.';
      $('notice').hidden = false;
    });
    document.body.dataset.running = 'true';
  }

  terminal.onData((data) => {
    if (ended) {
      if (module) startRun();
      return;
    }
    run.keys(data);
  });
  $('again').addEventListener('click', startRun);

  // For scripts driving the page (the tests): the terminal's rows as text without the blanks at
  // their ends, and the cursor.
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
  };

  zvalueApi.compile().then((compiled) => {
    module = compiled;
    startRun();
  }).catch((error) => {
    $('notice-text').textContent = `Модуль не загрузился: ${error.message}`;
    $('notice').hidden = false;
  });
})();
