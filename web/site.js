// What both pages share: the page's own words in Russian or English, the choice remembered for
// the next visit, and, when the site is served over http(s), the manifest and the service worker
// that make it installable and keep it working offline. A classic script in the head, so that
// the words are right before the page is first painted.
(function () {
  'use strict';
  const kStoredKey = 'zvalue.language';
  const kLanguages = ['ru', 'en'];

  // The English words of the page. The Russian ones are the pages' own text (elements with
  // data-t), kept when English replaces them, and those of the scripts (say()).
  const english = {
    'description': 'zvalue computes z = ln(x²) + (cos x − betta²) / ∛(betta² + x) for an angle '
      + 'betta and a number c: in its own console dialogue, and as a table of many pairs.',
    'nav.dialogue': 'Dialogue',
    'nav.table': 'Table',
    'title.table': 'zvalue — table',
    'terminal': 'zvalue console',
    'terminal.loading': 'Loading the console…',
    'again': 'New run',
    'keys': 'Keys while typing a number (at most 126 characters): Backspace, Ctrl-H, Ctrl-S — '
      + 'erase a character; Esc, Ctrl-A — erase the line; Ctrl-D, Ctrl-F — bring back one '
      + 'character or the rest of the line typed before; Enter — end of the line; Ctrl-\\ — '
      + 'break (^C). After the result any key ends the run.',
    'legend.title': 'The program speaks Russian:',
    'legend.betta': 'enter the angle betta, in degrees',
    'legend.c': 'enter the number c',
    'legend.z': 'the value of z',
    'legend.no-value': 'z does not exist: x = 0, or betta² + x = 0 (such as <code>-2</code> '
      + 'and <code>-2</code>)',
    'legend.out-of-range': 'a step of the calculation left the range of the 48-bit real '
      + '(about 2.9 × 10⁻³⁹ to 1.7 × 10³⁸)',
    'legend.invalid': 'not a valid number',
    'input.title': 'Pairs of betta and c',
    'input.about': 'One pair a line: betta and c separated by blanks, tabs, one comma or one '
      + 'semicolon, the numbers as in the dialogue. The lines are read by the same code as '
      + 'the program zvalue-table reads them.',
    'input.rules': '<li>A header is the first line whose two fields are both names: a name '
      + 'begins with a letter or <code>_</code>, not as a number does (with a sign, a digit or '
      + 'a point), and is not <code>inf</code>, <code>infinity</code> or <code>nan</code>. '
      + 'Such a line is passed over, and the result says so (<code>header: betta, c</code>). '
      + '<code>betta;c</code> is a header; <code>30x,10y</code> and <code>0,5;1,5</code> are '
      + 'data.</li><li>A comma is the decimal point wherever it cannot separate the fields: in '
      + 'a line separated by semicolons or a tab, and inside quotes: <code>0,5;10</code>, '
      + '<code>"0,5",10</code>. In a line separated by blanks or one comma it separates the '
      + 'numbers, and <code>0,5 10</code> is an error. Where the comma is the decimal point, '
      + 'the integer digits may be grouped in threes by a space, a no-break space (U+00A0, as a '
      + 'spreadsheet shows thousands) or U+202F: <code>1 234,5;10</code>; groups of another '
      + 'size are an error, and the output never groups.</li><li>A quoted field, as in CSV, may '
      + 'hold separators, doubled quotes and line breaks. A minus sign <code>−</code> reads as '
      + '<code>-</code>.</li>',
    'pairs': 'Pairs of betta and c',
    'file.before': 'Or ',
    'file.choose': 'choose a file',
    'file.after': ' (.txt, .tsv, .csv), or drop it here.',
    'range.summary': 'A range of values without a file',
    'range.vary': 'Varies',
    'range.from': 'from',
    'range.to': 'to',
    'range.step': 'step',
    'range.make': 'Make the pairs',
    'range.hint': 'The fraction follows a point: <code>0.5</code>, not <code>0,5</code>. '
      + 'A comma is not taken here: the pairs are written with a blank between them, and in '
      + 'such a line a comma separates two numbers, so <code>1,5</code> would be the pair 1 and '
      + '5. Exponents are written as in the lines: '
      + '<code>1e3</code>.',
    'form': 'Rows',
    'form.decimal-comma': 'CSV with decimal commas',
    'fields': 'Numbers from the columns (as <code>--fields</code>):',
    'trace': 'every step of the calculation (as <code>--trace</code>)',
    'compute': 'Compute',
    'results.title': 'Result',
    'rows': 'Rows',
    'download.tsv': 'Download TSV',
    'download.csv': 'Download CSV',
    'download.decimal-comma': 'Download CSV with decimal commas',
    'plot.axis': 'Plot of z against ',
    'plot.log': 'logarithmic scale (symmetric):',
    'zlegend': 'In the z column: <span lang="ru">«Не существует»</span> — z does not exist '
      + '(x = 0, or betta² + x = 0); <span lang="ru">«Вне диапазона»</span> — a step of the '
      + 'calculation left the range of the 48-bit real.',
  };
  // The scripts' words, in both languages; {0}, {1} … stand for the values.
  const said = {
    'ended.0': ['Работа окончена.', 'The run ended.'],
    'ended.1': ['Работа окончена: число введено неверно.',
                'The run ended: a number was not valid.'],
    'ended.255': ['Работа прервана клавишей Ctrl-\\.', 'The run was broken off by Ctrl-\\.'],
    'ended.other': ['Работа окончена (код {0}).', 'The run ended (status {0}).'],
    'ended.again': ['Новый запуск — любая клавиша или кнопка.',
                    'A new run: any key or the button.'],
    'unloaded': ['Модуль не загрузился: {0}', 'The module did not load: {0}'],
    'computing': ['Вычисляется…', 'Computing…'],
    'failed': ['Не вычислено: {0}', 'Not computed: {0}'],
    'computing.part': ['Вычисляется… {0} %', 'Computing… {0} %'],
    'column.message': ['сообщение', 'message'],
    'line': ['строка {0}: {1}', 'line {0}: {1}'],
    'note.line': ['строка {0} (пропущена): {1}', 'line {0} (passed over): {1}'],
    'more': ['… и ещё {0}', '… and {0} more'],
    'shown': ['Показаны первые {0} строк из {1}; в файлах для скачивания все.',
              'The first {0} rows of {1} are shown; the downloads hold them all.'],
    'summary': ['Строк: {0}, из них неверных: {1} ({2} с).', 'Rows: {0}, invalid: {1} ({2} s).'],
    'file': ['Файл: {0} ({1} байт)', 'File: {0} ({1} bytes)'],
    'pasted': ['Вставлено {0} байт: такой текст поле ввода показывает очень медленно, поэтому '
               + 'он взят в расчёт сразу, как файл. Файл можно и выбрать:',
               'Pasted {0} bytes: the text area would show that much very slowly, so it went '
               + 'straight into the calculation, as a file does. A file can be chosen too:'],
    'pasted.choose': ['Выбрать файл', 'Choose a file'],
    'range.decimal-comma': ['{0}: дробная часть отделяется точкой ({1})',
                            '{0}: the fraction follows a point ({1})'],
    'range.not-a-number': ['{0}: не число: {1}', '{0}: not a number: {1}'],
    'range.empty': ['{0}: пусто', '{0}: empty'],
    'range.step-positive': ['шаг: должен быть больше нуля', 'step: must be greater than zero'],
    'range.order': ['до: должно быть не меньше, чем от', 'to: must not be less than from'],
    'range.too-many': ['слишком много пар: {0}; не больше {1}',
                       'too many pairs: {0}; at most {1}'],
    'fields.both': ['Столбцы betta и c: оба номера, от 1 до 9999999, или ни одного',
                    'The columns of betta and c: both numbers, from 1 to 9999999, or none'],
    'range.from': ['от', 'from'],
    'range.to': ['до', 'to'],
    'range.step': ['шаг', 'step'],
    'plot.label': ['График z от {0}', 'Plot of z against {0}'],
    'plot.empty': ['Нет значений для графика', 'Nothing to plot'],
    'plot.no-value': ['нет значения', 'no value'],
    'plot.out-of-range': ['вне диапазона', 'out of range'],
    'plot.beyond': ['за краем: ◂ ▸', 'beyond the edge: ◂ ▸'],
    'plot.every': ['каждая {0}-я точка', 'every {0}th point'],
    'language.switch': ['English', 'Русский'],
  };

  function stored() {
    try {
      return localStorage.getItem(kStoredKey);
    } catch {
      return null;  // storage switched off
    }
  }

  // The remembered choice, else the first of the browser's languages that the page speaks,
  // else Russian.
  function initial() {
    const remembered = stored();
    if (kLanguages.includes(remembered)) return remembered;
    for (const tag of navigator.languages || [navigator.language || '']) {
      const base = String(tag).toLowerCase().split('-')[0];
      if (kLanguages.includes(base)) return base;
    }
    return 'ru';
  }

  let language = initial();
  // The page is not shown until setUp has put the words of the other language: a paint before
  // it, which a slow machine can make in a pause of the parser, would show the Russian words
  // and move what follows them when they change.
  if (language !== document.documentElement.lang) {
    document.documentElement.classList.add('words-pending');
  }
  const russian = new Map();
  const listeners = [];

  function say(key, ...values) {
    const pair = said[key];
    const text = pair ? pair[language === 'en' ? 1 : 0] : key;
    return text.replace(/\{(\d)\}/g, (_, i) => String(values[Number(i)]));
  }

  // Every element with data-t takes its words (the title too); data-t-label and data-t-content
  // name the words of its aria-label and content attributes.
  function apply() {
    const root = document.documentElement;
    root.classList.remove('words-pending');
    root.lang = language;
    for (const element of document.querySelectorAll('[data-t]')) {
      if (!russian.has(element)) russian.set(element, element.innerHTML);
      const key = element.dataset.t;
      // Our own constant words, never anything from the input.
      element.innerHTML = language === 'en' && english[key] ? english[key] : russian.get(element);
    }
    for (const [attribute, data, key] of [['aria-label', 'data-t-label', 'tLabel'],
                                          ['content', 'data-t-content', 'tContent']]) {
      const saved = `${key}Russian`;
      for (const element of document.querySelectorAll(`[${data}]`)) {
        if (!(saved in element.dataset)) element.dataset[saved] = element.getAttribute(attribute);
        const words = language === 'en' && english[element.dataset[key]];
        element.setAttribute(attribute, words || element.dataset[saved]);
      }
    }
    const button = document.getElementById('language');
    if (button) {
      button.textContent = say('language.switch');
      button.lang = language === 'en' ? 'ru' : 'en';
    }
    document.body.dataset.language = language;
  }

  function choose(next) {
    language = next;
    try {
      localStorage.setItem(kStoredKey, next);
    } catch {
      // not remembered, but still switched
    }
    apply();
    for (const listener of listeners) listener(language);
  }

  function setUp() {
    apply();
    const button = document.getElementById('language');
    if (button) button.addEventListener('click', () => choose(language === 'en' ? 'ru' : 'en'));
  }

  // Served, the site is a web app: its manifest, and the worker that caches it.
  function offerApp() {
    if (!/^https?:$/.test(location.protocol)) return;
    const link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'manifest.webmanifest';
    document.head.appendChild(link);
    if ('serviceWorker' in navigator) {
      addEventListener('load', () => {
        navigator.serviceWorker.register('service-worker.js').catch(() => {});
      });
    }
  }

  offerApp();
  globalThis.zvalueSite = {
    setUp,
    say,
    get language() { return language; },
    choose,
    onChange(listener) { listeners.push(listener); },
  };
})();
