// The unlinked bench pages, each a row of one frame: a dark monospace page with its question as
// the title, a heading, a few lines of introduction, its controls and its log, and its own script
// file (the page policy runs no other; the one inline script, the DTX page's, is admitted by its hash).

export interface BenchPage {
  file: string;
  /** The question the page answers, after "quoval · ". */
  question: string;
  heading: string;
  intro: readonly string[];
  /** A module of the web root; `classic` for the one page whose script is a plain script. */
  script: string | { classic: string };
  /** Controls between the introduction and the log; markup of our own. */
  controls?: string;
  /** What the log shows before the first line; null for a page whose sections hold their own output. */
  log?: string | null;
  robots?: 'noindex,nofollow' | 'noindex, nofollow';
}

const escapeHtml = (text: string): string => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

interface ProbeSection {
  id: string;
  title: string;
  button: string;
  hint: string;
}

const AUDIO_PROBE_SECTIONS: readonly ProbeSection[] = [
  { id: '0', title: 'Параметры звукового движка', button: 'Показать', hint: 'Что браузер сообщает о своём пути вывода звука.' },
  {
    id: '1',
    title: 'Цена моста Web Audio (без микрофона)',
    button: 'Запустить (~8 с)',
    hint: 'Задержка media-stream destination → дорожка → media-stream source: мост, через который выход любого обработчика микрофона идёт в энкодер.',
  },
  { id: '1b', title: 'Мост против breakout box (без микрофона)', button: 'Запустить (~8 с)', hint: 'Тот же мост против пути MediaStreamTrackProcessor / MediaStreamTrackGenerator, по одним часам.' },
  {
    id: '2',
    title: 'Реальная задержка «рот → ухо» (акустический тест)',
    button: 'Запустить (~30 с)',
    hint: 'Щелчки из динамиков обратно в микрофон: сырой, через граф усиления и через граф без 4× передискретизации. Нужны динамики, не наушники, на обычной громкости, и микрофон, который их слышит; около 30 секунд тихих щелчков при выключенном эхоподавлении браузера.',
  },
  {
    id: '3',
    title: 'Цена громкости выше 100% (акустический тест)',
    button: 'Запустить (~30 с)',
    hint: 'Один поток через элемент audio (как сейчас, не громче 1.0) против потока через аудио-граф (нужен для 200 %). Динамики, не наушники, обычная громкость, микрофон их слышит.',
  },
  { id: '4', title: 'Цена компрессора (без микрофона)', button: 'Запустить (~8 с)', hint: 'Собственная задержка компрессора динамики и задержка с рабочими настройками.' },
];

const audioProbeSections = [
  ...AUDIO_PROBE_SECTIONS.map(
    (s) => `<section><h2>${escapeHtml(s.title)}</h2><p>${escapeHtml(s.hint)}</p><button type="button" id="run${s.id}">${escapeHtml(s.button)}</button><pre id="out${s.id}"></pre></section>`,
  ),
  '<section><h2>Итог</h2><button type="button" id="copy">Скопировать всё</button> <span id="copied" role="status"></span></section>',
].join('\n');

export const BENCH_PAGES: readonly BenchPage[] = [
  {
    file: 'gate-probe.html',
    question: 'проверка шумового гейта',
    heading: 'Проверка шумового гейта',
    intro: ['Одно слово — тихая согласная и громкая гласная — проходит офлайн через тот же гейт, что и в приложении. Без просмотра вперёд гейт открывается внутри гласной, и первая буква срезается.'],
    script: '/gate-probe.js',
  },
  {
    file: 'clicks-probe.html',
    question: 'что гейт делает с кликами по клавиатуре',
    heading: 'Что гейт делает с кликами по клавиатуре',
    intro: ['Сколько миллисекунд один щелчок клавиши держит микрофон открытым, и не стоит ли укороченное удержание начала, конца или середины слова. Рядом — цифры прежней настройки гейта.'],
    script: '/clicks-probe.js',
  },
  {
    file: 'aec-probe.html',
    question: 'что эхоподавление делает с речью',
    heading: 'Что эхоподавление делает с речью',
    intro: [
      'Подставной микрофон играет синтетическую речь по кругу; пять записей по 8 с под разными переключателями обработки браузера сравниваются с записью без обработки. Два условия — с громким дальним концом: шумом и второй речью.',
      'Шумоподавление — контроль: если оно не опускает фон, обработка на подставном устройстве не работает и остальные числа ничего не значат. Замер с динамиками и живым микрофоном делается вручную.',
    ],
    script: '/aec-probe.js',
  },
  {
    file: 'agc-probe.html',
    question: 'что автоусиление делает с речью',
    heading: 'Что автоусиление браузера делает с речью',
    intro: [
      'Не то, что речь стала громче, — это работа функции, — а цена громкости: сигнал/шум, запас до перегрузки, пампинг фона и начала слов, измеренные как баланс согласных и гласных.',
      'Контроль — запись без автоусиления. Страница одна для двух запусков: с обычным подставным микрофоном и с его тихой копией; источник она определяет по уровню сама.',
    ],
    script: '/agc-probe.js',
  },
  {
    file: 'denoise-compare.html',
    question: 'RNNoise против DeepFilterNet',
    heading: 'RNNoise против DeepFilterNet',
    intro: [
      'Для каждого движка два вида чисел: сколько шума убрано и сколько он взял у чистого голоса. Плюс прогон по уровням шума и щелчки клавиатуры.',
      'Синтетическая согласная — полосовой шум без гармоник, и модель вправе счесть её шумом: потеря согласных на чистом сигнале — страж регрессий, а выводы строятся на убранном шуме, голосе в шуме и похожести на речь.',
    ],
    script: '/denoise-compare.js',
  },
  {
    file: 'df-probe.html',
    question: 'проверка DeepFilterNet',
    heading: 'quoval · проверка DeepFilterNet',
    intro: ['Известный сигнал — речеподобный тон в шипении — проходит офлайн через настоящую модель: работает ли она вообще, сколько миллисекунд добавляет и считает ли быстрее реального времени.'],
    script: '/df-probe.js',
    controls: '<div class="buttons"><button type="button" id="run">Прогнать</button></div>',
    log: 'Готов.',
  },
  {
    file: 'df-diag.html',
    question: 'диагностика DeepFilterNet',
    heading: 'Диагностика DeepFilterNet',
    intro: ['Запуск процессора DeepFilterNet в основном потоке страницы, а не в аудио-потоке: отказ в среде воркле́та или в модуле и модели, которые он грузит.'],
    script: '/df-diag.js',
  },
  {
    file: 'engine-cpu.html',
    question: 'успевают ли шумодавы за аудио-поток',
    heading: 'Успевают ли шумодавы за аудио-поток',
    intro: [
      'У живого воркле́та жёсткий срок — 128 отсчётов (2.67 мс на 48 кГц) на вызов. Модель, которая в среднем укладывается, может опаздывать пачками — это слышно как треск и не видно в среднем.',
      'Счётчик стоит на том же потоке, что и движок, и меряет паузы между своими вызовами по настенным часам.',
    ],
    script: '/engine-cpu.js',
  },
  {
    file: 'opus-probe.html',
    question: 'что Opus теряет на 40 против 64 кбит/с',
    heading: 'Что Opus теряет на разных битрейтах',
    intro: [
      'Синтетическая речь проходит кодер Opus браузера на 8, 24, 40, 64 и 96 кбит/с; главное — полоса 4–8 кГц, где низкий битрейт первым съедает шипящие.',
      '64 кбит/с стоят на 60 % больше трафика на каждый поток у каждого отправителя и слушателя; страница отвечает числами, что они покупают против 40. 8 кбит/с — контроль.',
    ],
    script: '/opus-probe.js',
  },
  {
    file: 'audio-probe.html',
    question: 'замер задержки звука',
    heading: 'Замер задержки звукового тракта',
    intro: ['Задержка кусков, из которых собран звуковой граф страницы, — чтобы судьбу усиления микрофона и громкости приёма выше 100 % решали числа. Страница ничего никуда не отправляет.'],
    script: { classic: '/audio-probe.js' },
    controls: audioProbeSections,
    log: null,
    robots: 'noindex, nofollow',
  },
];

export function benchPageHtml(page: BenchPage): string {
  const script = typeof page.script === 'string' ? `<script type="module" src="${page.script}"></script>` : `<script src="${page.script.classic}" defer></script>`;
  const log = page.log === null ? '' : `<pre id="log">${escapeHtml(page.log ?? '…')}</pre>`;
  return [
    '<!doctype html>',
    '<html lang="ru">',
    '<head>',
    '<meta charset="utf-8" />',
    `<meta name="robots" content="${page.robots ?? 'noindex,nofollow'}" />`,
    '<meta name="viewport" content="width=device-width,initial-scale=1" />',
    `<title>quoval · ${escapeHtml(page.question)}</title>`,
    '<link rel="stylesheet" href="/bench.css" />',
    script,
    '</head>',
    '<body>',
    '<main>',
    `<h1>${escapeHtml(page.heading)}</h1>`,
    ...page.intro.map((text) => `<p>${escapeHtml(text)}</p>`),
    ...(page.controls ? [page.controls] : []),
    log,
    '</main>',
    '</body>',
    '</html>',
    '',
  ].join('\n');
}
