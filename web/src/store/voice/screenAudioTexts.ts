// Why a share goes without sound, told four ways: a toast's title and text, the plate under the
// picture and the menu line, with whether a retry with sound makes sense.
export type ScreenAudioWhy = 'denied' | 'not-asked' | 'window' | 'monitor' | 'unchecked' | 'native-failed' | 'native-voice-monitor';

export interface ScreenAudioTexts {
  номер: string;
  заголовок: string;
  всплывашка: string;
  плашка: string;
  меню: string;
  можноПовторитьСоЗвуком: boolean;
}

const APP_SOUND = 'все окна и дочерние процессы этого приложения';
const SILENT = 'Показ идёт БЕЗ звука компьютера';
const NO_SOUND = 'Демонстрация идёт без звука';

type Row = Omit<ScreenAudioTexts, 'можноПовторитьСоЗвуком'> & { retry: boolean };

const ROWS: Record<ScreenAudioWhy, (failure: string) => Row> = {
  denied: (x) => ({
    номер: 'screen-audio-denied',
    заголовок: SILENT,
    всплывашка: `Картинку видят все — она не пострадала. Системный звук Windows не отдал (${x}): обычно это драйвер звука или занятое устройство вывода. Галочка тут ни при чём — она была отмечена.`,
    плашка: 'Показ БЕЗ звука: Windows его не отдал. Попробовать со звуком снова',
    меню: 'Звук компьютера на этой машине не отдался — показ пойдёт без него',
    retry: true,
  }),
  'not-asked': () => ({
    номер: 'screen-audio-not-asked',
    заголовок: SILENT,
    всплывашка: 'Картинку видят все. Звук мы не запрашивали: на этой машине Windows его уже не отдал в этом звонке, и второй раз выбирать экран ради того же отказа незачем.',
    плашка: 'Показ БЕЗ звука: звук не запрашивали. Попробовать со звуком снова',
    меню: 'Звук компьютера не запрашивается: он уже отказал в этом звонке',
    retry: true,
  }),
  window: () => ({
    номер: 'screen-no-audio-window',
    заголовок: NO_SOUND,
    всплывашка: `В этом браузере при выборе окна звук приложения недоступен — галочки там нет. Чтобы шёл звук, покажите ВКЛАДКУ и отметьте «Поделиться звуком вкладки»: в ней только она и ничего лишнего. В приложении QUORIN для Windows при выборе окна берётся звук приложения: ${APP_SOUND}.`,
    плашка: 'Показ БЕЗ звука: браузер не передаёт звук приложения при выборе окна. Показать вкладку',
    меню: 'Со звуком: выберите ВКЛАДКУ — браузер не передаёт звук приложения при выборе окна',
    retry: false,
  }),
  monitor: () => ({
    номер: 'screen-audio-monitor',
    заголовок: 'Звук всего экрана — в приложении',
    всплывашка: 'Картинку видят все. Этот браузер пока не умеет убирать ваш разговор из звука всего экрана, поэтому взять его отсюда нельзя — собеседники услышали бы сами себя. Приложение QUORIN для Windows это умеет: оно берёт звук мимо разговора. Прямо сейчас проще всего показать ВКЛАДКУ и отметить «Поделиться звуком вкладки».',
    плашка: 'Показ БЕЗ звука: звук всего экрана — в приложении. Показать вкладку',
    меню: 'Со звуком: ВКЛАДКА здесь, весь экран со звуком — в приложении',
    retry: false,
  }),
  'native-failed': (x) => ({
    номер: 'screen-no-audio-native',
    заголовок: SILENT,
    всплывашка: `Картинку видят все, а звук компьютера в показ не попал: ${x}. Попробуйте показать заново.`,
    плашка: `Показ БЕЗ звука (${x}): не удалось передать звук в звонок. Попробовать снова`,
    меню: `Звук компьютера в прошлый раз не удалось передать в звонок (${x})`,
    retry: true,
  }),
  'native-voice-monitor': () => ({
    номер: 'screen-audio-native-voice',
    заголовок: 'Весь экран — без звука, пока голос идёт через приложение',
    всплывашка: `Картинку видят все. Пока голос идёт через приложение, звук всего экрана мы не берём: в нём играют голоса собеседников, и каждый услышал бы себя эхом. Покажите окно игры или программы — пойдёт звук приложения: ${APP_SOUND}.`,
    плашка: 'Показ БЕЗ звука: весь экран при голосе через приложение. Показать окно',
    меню: `Весь экран — без звука, пока голос идёт через приложение: иначе голоса вернутся всем эхом. Покажите окно игры или программы — пойдёт звук приложения: ${APP_SOUND}`,
    retry: false,
  }),
  unchecked: () => ({
    номер: 'screen-no-audio',
    заголовок: NO_SOUND,
    всплывашка: 'Звук не захватился. Остановите и запустите показ заново: выберите ВКЛАДКУ и отметьте «Поделиться звуком вкладки» в окне выбора. Весь экран со звуком умеет приложение QUORIN для Windows — там звук берётся мимо разговора.',
    плашка: 'Показ БЕЗ звука. Показать вкладку и отметить «Поделиться звуком вкладки»',
    меню: 'Со звуком: выберите ВКЛАДКУ и отметьте «Поделиться звуком вкладки» — браузер не передаёт звук приложения при выборе окна, а весь экран со звуком умеет приложение',
    retry: false,
  }),
};

// The share's sound cannot start while the system runs no sound server: only the sound is missing, and
// a retry cannot help until one runs.
const NO_SOUND_SERVER: Row = {
  номер: 'screen-no-audio-server',
  заголовок: 'Показ идёт без звука',
  всплывашка: 'Картинку видят все. Звука в показе нет: в системе не запущен звуковой сервер.',
  плашка: 'Показ без звука: в системе не запущен звуковой сервер',
  меню: 'Звук компьютера недоступен: в системе не запущен звуковой сервер',
  retry: false,
};

const FAILURE_NAMES: Record<string, string> = {
  'epoch-revoked': 'запрос захвата уже отменён',
  'output-owner-changed': 'маршрут звука сменился во время запуска',
  'output-route-unstable': 'маршрут звука меняется и пока не восстановился',
  'output-owner-gone': 'процесс вывода звука завершился',
  'window-gone': 'выбранное окно закрылось или сменило владельца',
  'capture-panicked': 'поток захвата звука аварийно остановился',
  'page-mute-unconfirmed': 'не удалось безопасно исключить звук разговора',
  'bridge-silence': 'мост звука перестал передавать пакеты',
};

/** The name of a native sound failure's code. */
export const soundFailureName = (code: string | null): string =>
  code !== null && Object.hasOwn(FAILURE_NAMES, code) ? FAILURE_NAMES[code] : 'не удалось захватить звук или передать его в звонок';

// The shell names a missing sound server in the message of a plain capture failure.
const SOUND_SERVER_MISSING = /^(?:sound server|сервер звука): /;

/** The code of a native sound failure record, a missing sound server told apart; null when it is not one. */
export function failureCodeOf(failure: unknown): string | null {
  if (failure === null || typeof failure !== 'object') return null;
  const { code, message } = failure as { code?: unknown; message?: unknown };
  if (typeof code !== 'string') return null;
  return code === 'capture-failed' && typeof message === 'string' && SOUND_SERVER_MISSING.test(message) ? 'no-sound-server' : code;
}

/** A process's sound, as the picker and the texts name it. */
export const processSound = (process: string): string => `звук приложения «${process}»: ${APP_SOUND}`;

const isWhy = (value: string | null): value is ScreenAudioWhy => value !== null && Object.hasOwn(ROWS, value);

/** The texts of a reason (any unknown one reads as "unchecked"), adjusted for a known captured process. */
export function shareSoundTexts(why: string | null, failureCode: string | null, process: string | null): ScreenAudioTexts {
  const row = why === 'native-failed' && failureCode === 'no-sound-server' ? NO_SOUND_SERVER : ROWS[isWhy(why) ? why : 'unchecked'](soundFailureName(failureCode));
  const texts: ScreenAudioTexts = { номер: row.номер, заголовок: row.заголовок, всплывашка: row.всплывашка, плашка: row.плашка, меню: row.меню, можноПовторитьСоЗвуком: row.retry };
  if (process === null) return texts;
  const description = `звук приложения «${process}»`;
  return {
    ...texts,
    заголовок: `Показ без ${description.replace('звук ', 'звука ')}`,
    всплывашка: `${texts.всплывашка.replace(/\.$/, '')}. Выбран ${processSound(process)}.`,
    плашка: `${texts.плашка}. Выбран ${processSound(process)}`,
    меню: `${texts.меню}. Выбран ${processSound(process)}`,
  };
}
