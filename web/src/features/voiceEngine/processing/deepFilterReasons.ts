// Short Russian reasons for a failed DeepFilterNet start or download.

const MIC_ERRORS = new Set(['NotReadableError', 'NotAllowedError', 'NotFoundError', 'OverconstrainedError']);
const RUSSIAN = /[а-яё]/i;

/** An engine that did not compile, carrying the compiler's error as its cause. */
export class EngineError extends Error {
  constructor(readonly cause: unknown) {
    super(cause instanceof Error ? cause.message : String(cause));
    this.name = 'EngineError';
  }
}

const nameOf = (e: unknown) => (e && typeof e === 'object' && 'name' in e ? String((e as { name: unknown }).name) : '');
const textOf = (e: unknown) => (e instanceof Error ? e.message : typeof e === 'string' ? e : String(e ?? ''));

export function причинаОтказаDeepFilter(error: unknown): string {
  const name = nameOf(error);
  const text = textOf(error);
  if (MIC_ERRORS.has(name)) return RUSSIAN.test(text) ? text.charAt(0).toLowerCase() + text.slice(1) : 'микрофон не отдал звук';
  if (name === 'SecurityError') return 'браузер не дал запустить модель';
  if (error instanceof EngineError) {
    const cause = error.cause;
    if (cause instanceof RangeError || /memory/i.test(textOf(cause))) return 'не хватило памяти';
    return 'движок не собрался в этом браузере';
  }
  if (/sample rate|48 ?kHz/i.test(text)) return 'частота микрофона не подходит модели';
  if (/no audio in|не ответила/i.test(text)) return 'модель не успела запуститься';
  if (/CompileError|WebAssembly compile/i.test(text) || name === 'CompileError') return 'движок не собрался в этом браузере';
  if (/memory|RangeError/i.test(text) || name === 'RangeError') return 'не хватило памяти';
  if (/RuntimeError|unreachable|panic/i.test(text) || name === 'RuntimeError') return 'модель упала при запуске';
  const after = /deepfilter:\s*(.+)$/i.exec(text);
  if (after && RUSSIAN.test(after[1])) return after[1];
  return 'модель не запустилась';
}

export function отказМикрофонаDeepFilter(error: unknown): boolean {
  const text = textOf(error);
  return MIC_ERRORS.has(nameOf(error)) || /sample rate|48 ?kHz/i.test(text) || text.includes('вход не дал звука');
}

export function loadReason(error: unknown): string {
  const name = nameOf(error);
  const text = textOf(error);
  if (name === 'TimeoutError') return 'сеть перестала отвечать';
  if (name === 'AbortError') return 'загрузка прервана';
  if (name === 'TypeError') return 'нет связи с сервером';
  if (/сервер ответил|пустой ответ|не тот кусок|перестал отдавать куски/.test(text)) return 'сервер не отдал файл';
  if (/повреждённым|больше закреплённого|пришло .* байт из|кусок оборвался/.test(text)) return 'файл пришёл повреждённым';
  if (text.includes('нет закреплённых файлов')) return 'модель не входит в эту сборку';
  if (text.includes('нет проверки хэша')) return 'браузер не может проверить файл';
  return 'загрузка не удалась';
}
