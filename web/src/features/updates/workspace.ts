// What the update workspace says: the one phase that matters most right now, its words, the bytes
// received, whether the package's signature is trusted yet, and what the user may do meanwhile.
import type { DownloadProgress } from './downloadProgress';

export type WorkspacePhase = 'unknown' | 'installing' | 'waiting-draft' | 'waiting-call' | 'ready' | 'stalled' | 'verifying' | 'failed' | 'downloading';

export type WorkspaceFacts = Partial<Record<Exclude<WorkspacePhase, 'downloading'>, boolean>>;

const PRIORITY = ['unknown', 'installing', 'waiting-draft', 'waiting-call', 'ready', 'stalled', 'verifying', 'failed'] as const;

export const workspacePhase = (facts: WorkspaceFacts): WorkspacePhase => PRIORITY.find((phase) => facts[phase]) ?? 'downloading';

export const PHASE_TEXT: Record<WorkspacePhase, { title: string; detail: string }> = {
  downloading: { title: 'Обновляем QUORIN', detail: 'Скачиваем новую версию приложения.' },
  verifying: { title: 'Проверяем подпись', detail: 'Файл получен. Установку разрешит только успешная проверка подлинности пакета.' },
  ready: { title: 'Обновление готово', detail: 'Новую версию можно установить и запустить.' },
  installing: { title: 'Начинаем установку', detail: 'Установка уже началась. Приложение может закрыться; дальнейший ход покажет отдельное окно установщика.' },
  'waiting-call': { title: 'Дождёмся конца звонка', detail: 'Обновление не прервёт разговор. Если появится черновик, установка также подождёт.' },
  'waiting-draft': { title: 'Сначала отправьте сообщение', detail: 'В чате остался неотправленный текст. Обновление подождёт, чтобы он не потерялся.' },
  stalled: { title: 'Ожидаем продолжения загрузки', detail: 'Новые данные пока не приходят. Ожидание не означает остановку исходной загрузки.' },
  failed: { title: 'Обновление не загрузилось', detail: 'Текущая версия приложения остаётся доступной. Повтор доступен после завершения исходной попытки.' },
  unknown: { title: 'Проверим результат установки', detail: 'Повторную установку не запускаем: исходный установщик уже мог начать работу.' },
};

const sizeFormat = new Intl.NumberFormat('ru-RU', { maximumFractionDigits: 1 });
export const megabytes = (bytes: number): string => `${sizeFormat.format(bytes / 1_048_576)} МБ`;

export function byteLabel(progress: DownloadProgress, phase: WorkspacePhase): string {
  const got = phase === 'verifying' ? 'Файл получен' : progress.received > 0 ? megabytes(progress.received) : 'Ожидаем данные';
  return progress.total === null ? got : `${got} из ${megabytes(progress.total)}`;
}

export function trustLine(phase: WorkspacePhase): string {
  if (phase === 'ready' || phase === 'installing' || phase === 'waiting-call' || phase === 'waiting-draft') return 'Подпись обновления проверена';
  if (phase === 'verifying') return 'Проверяем подлинность пакета';
  return phase === 'unknown' ? 'Состояние установки не подтверждено' : 'Подпись обновления будет проверена';
}

/** The note under the buttons; `later` is the user's own "Установить позже". */
export function workspaceNote(phase: WorkspacePhase, later: boolean): string {
  if (later) return 'Установим только по вашему нажатию. Пока можно продолжать общение.';
  if (phase === 'downloading' || phase === 'stalled') return 'Можно продолжать общение. Перед установкой проверим звонок и несохранённый текст.';
  if (phase === 'waiting-draft') return 'Отправьте или уберите недописанный текст, затем снова нажмите «Установить и перезапустить».';
  if (phase === 'ready') return 'Перед установкой проверим звонок и несохранённый текст.';
  return phase === 'waiting-call' ? 'Приложение останется открытым до завершения разговора.' : 'Закрытие окна не отменяет начатую работу.';
}

/** Which buttons the phase offers besides "Скрыть". */
export function workspaceActions(phase: WorkspacePhase, later: boolean, canObserve: boolean) {
  const inFlight = phase === 'downloading' || phase === 'stalled' || phase === 'verifying';
  return {
    installer: phase === 'failed',
    later: !later && (inFlight || phase === 'ready'),
    observe: canObserve && (inFlight || phase === 'unknown' || phase === 'installing'),
    retry: phase === 'failed',
    install: phase === 'ready' || phase === 'waiting-draft',
  };
}
