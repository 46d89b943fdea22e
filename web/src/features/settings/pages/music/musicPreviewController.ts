// The music preview of the music page: whether the shell offers it, connecting to one of the
// system's media players, its track frames and control commands, and stopping whenever the account,
// the session, privacy or the window's visibility no longer allow it.
import { invoke, isDesktopShell, listen, refusalText } from '../../../../services/bridge/nativeBridge';
import { registerSignOutCleanup } from '../../../../services/session/signOutCleanup';
import { captureSessionOwner, useSession } from '../../../../services/session/useSession';
import { isPositiveSafe, readControls, readCover, readSources, readTrack, sameBytes, type PreviewControls, type PreviewSource, type PreviewTrack } from './previewLimits';

export type Availability = 'checking' | 'ready' | 'unavailable' | 'update-needed' | 'error';
export type Phase = 'off' | 'loading' | 'choosing' | 'starting' | 'waiting' | 'playing' | 'paused' | 'stopped' | 'empty' | 'missing' | 'error';
export type PreviewAction = 'play' | 'pause' | 'previous' | 'next' | 'seek';

export interface PreviewSnapshot {
  availability: Availability;
  phase: Phase;
  sources: PreviewSource[];
  sourceKey: string | null;
  controlsAvailable: boolean;
  controls: PreviewControls | null;
  frameRevision: number | null;
  track: PreviewTrack | null;
  command: { id: number; state: 'pending' | 'unknown' } | null;
  notice: string | null;
  blocked: string | null;
}

export interface PreviewHost {
  inShell(): boolean;
  invoke(command: string, args?: unknown): Promise<unknown>;
  listen(event: 'music-preview' | 'music-command', handler: (payload: unknown) => void): Promise<() => void>;
}
export interface PreviewSession {
  /** Signed in and not signing out. */
  signedIn(): boolean;
  /** The session finished signing in. */
  settled(): boolean;
  /** A check that stays true while the same account and session live. */
  capture(): () => boolean;
}

export const BLOCKED_TEXTS = {
  signedOut: 'Предпросмотр доступен после входа в учётную запись.',
  privacy: 'Предпросмотр остановлен: активность скрыта настройками приватности.',
  hidden: 'Предпросмотр остановлен, пока окно скрыто. Включите его заново после возвращения.',
} as const;
export const SESSION_RENEWING = 'Сеанс обновляется. Подключите плеер после завершения входа.';
export const COMMAND_WAIT_MS = 2500;
const SEEK_MAX_MS = 86_400_000;
const FRAME_PHASES: readonly Phase[] = ['starting', 'waiting', 'playing', 'paused', 'stopped'];
const COMMAND_PHASES: readonly Phase[] = ['playing', 'paused', 'stopped', 'waiting'];
const IDLE_PHASES: readonly Phase[] = ['off', 'empty', 'missing', 'error'];
const FRAME_STATES = ['starting', 'waiting', 'playing', 'paused', 'stopped', 'missing', 'error'] as const;
const OUTCOMES = ['accepted', 'refused', 'unsupported', 'unknown', 'changed', 'missing', 'unavailable', 'invalid_command', 'cancelled'];

export function commandNotice(reason: string): string | null {
  switch (reason) {
    case 'accepted':
      return null;
    case 'changed':
    case 'stale_command':
      return 'Плеер уже обновился. Повторите действие.';
    case 'busy':
      return 'Плеер ещё выполняет предыдущее действие.';
    case 'unsupported':
      return 'Этот плеер не поддерживает выбранное действие.';
    case 'refused':
      return 'Плеер отклонил команду.';
    case 'missing':
    case 'no_source':
      return 'Выбранный плеер больше недоступен.';
    case 'cancelled':
      return 'Подключение к плееру завершено.';
    case 'unknown':
      return 'Плеер пока не подтвердил результат действия.';
    default:
      return 'Не удалось выполнить действие в плеере.';
  }
}

export const shellPreviewHost: PreviewHost = {
  inShell: isDesktopShell,
  invoke: (command, args) => invoke(command as never, args),
  listen: (event, handler) => listen(event, handler),
};

export const appPreviewSession: PreviewSession = {
  signedIn: () => {
    const state = useSession.getState();
    return state.status === 'in' && state.user !== null && !state.выходим;
  },
  settled: () => useSession.getState().status === 'in',
  capture: captureSessionOwner,
};

const INITIAL: PreviewSnapshot = {
  availability: 'checking',
  phase: 'off',
  sources: [],
  sourceKey: null,
  controlsAvailable: false,
  controls: null,
  frameRevision: null,
  track: null,
  command: null,
  notice: null,
  blocked: null,
};

let accountEpoch = 0;
let active: MusicPreviewController | null = null;
registerSignOutCleanup('music', () => active?.stop());

export type MusicPreviewController = ReturnType<typeof createMusicPreviewController>;

export function createMusicPreviewController(host: PreviewHost = shellPreviewHost, session: PreviewSession = appPreviewSession) {
  let state: PreviewSnapshot = { ...INITIAL };
  const listeners = new Set<() => void>();
  let mounted = false;
  let checkSerial = 0;
  let revision = 0;
  let generation: number | null = null;
  let guard: (() => boolean) | null = null;
  let unsubscribes: (() => void)[] = [];
  let commandTimer: ReturnType<typeof setTimeout> | null = null;
  let commandSerial = 0;
  let cover: { bytes: Uint8Array; url: string } | null = null;
  let privacyHidden = false;
  let windowHidden = typeof document !== 'undefined' && document.visibilityState === 'hidden';

  const blockedReason = (): string | null => {
    if (!session.signedIn()) return BLOCKED_TEXTS.signedOut;
    if (privacyHidden) return BLOCKED_TEXTS.privacy;
    if (windowHidden) return BLOCKED_TEXTS.hidden;
    return null;
  };
  const running = () => generation !== null || !IDLE_PHASES.includes(state.phase);

  function publish(change: Partial<PreviewSnapshot> = {}) {
    state = { ...state, ...change, blocked: blockedReason() };
    if (running() && (state.blocked !== null || (guard !== null && !guard()))) {
      stop();
      return;
    }
    for (const listener of [...listeners]) listener();
  }

  function dropCover() {
    if (cover && typeof URL.revokeObjectURL === 'function') URL.revokeObjectURL(cover.url);
    cover = null;
  }

  function clearCommand() {
    if (commandTimer !== null) clearTimeout(commandTimer);
    commandTimer = null;
  }

  function stop(phase: Phase = 'off') {
    revision += 1;
    for (const unsubscribe of unsubscribes) unsubscribe();
    unsubscribes = [];
    clearCommand();
    dropCover();
    const old = generation;
    generation = null;
    guard = null;
    state = { ...state, phase, track: null, controls: null, frameRevision: null, command: null, notice: null, sources: phase === 'off' ? [] : state.sources, sourceKey: null, blocked: blockedReason() };
    for (const listener of [...listeners]) listener();
    if (old !== null) host.invoke('music_native_stop', { generation: old }).catch(() => undefined);
  }

  async function check() {
    const serial = ++checkSerial;
    if (!host.inShell()) return publish({ availability: 'unavailable' });
    publish({ availability: 'checking' });
    try {
      const status = (await host.invoke('music_native_status')) as Record<string, unknown> | null;
      if (serial !== checkSerial || !mounted) return;
      const ready = status?.windows === true && status?.rollout_enabled === false;
      publish({ availability: ready ? 'ready' : 'unavailable', controlsAvailable: status?.control_version === 1 });
    } catch (error) {
      if (serial !== checkSerial || !mounted) return;
      publish({ availability: refusalText(error) === 'Command music_native_status not found' ? 'update-needed' : 'error' });
    }
  }

  function takeCover(value: unknown): string | null {
    const bytes = readCover(value);
    if (!bytes) {
      dropCover();
      return null;
    }
    if (cover && sameBytes(cover.bytes, bytes)) return cover.url;
    dropCover();
    cover = { bytes, url: URL.createObjectURL(new Blob([bytes as BlobPart], { type: 'image/png' })) };
    return cover.url;
  }

  function onFrame(mine: number, payload: unknown) {
    if (mine !== revision || !payload || typeof payload !== 'object') return;
    const frame = payload as Record<string, unknown>;
    if (frame.generation !== generation || frame.sourceKey !== state.sourceKey || !FRAME_PHASES.includes(state.phase)) return;
    const kind = frame.state as (typeof FRAME_STATES)[number];
    if (!FRAME_STATES.includes(kind)) return;
    if (kind === 'missing' || kind === 'error') return stop(kind);
    if (kind === 'stopped' && !state.controlsAvailable) return stop('stopped');
    const validRevision = isPositiveSafe(frame.revision);
    if (kind === 'waiting' && (!frame.track || !validRevision)) {
      dropCover();
      return publish({ phase: 'waiting', track: null, controls: null });
    }
    const track = frame.track ? { ...readTrack(frame.track, kind === 'playing', Date.now()), artUrl: takeCover((frame.track as Record<string, unknown>).artBytes) } : null;
    publish({
      phase: kind,
      track,
      frameRevision: validRevision ? (frame.revision as number) : null,
      controls: state.controlsAvailable && validRevision ? readControls(frame.controls) : null,
    });
  }

  function onCommand(mine: number, payload: unknown) {
    if (mine !== revision || !payload || typeof payload !== 'object' || !state.command) return;
    const event = payload as Record<string, unknown>;
    if (event.generation !== generation || event.sourceKey !== state.sourceKey || event.requestId !== state.command.id) return;
    if (typeof event.settled !== 'boolean' || typeof event.outcome !== 'string' || !OUTCOMES.includes(event.outcome)) return;
    const notice = commandNotice(event.outcome);
    if (event.settled) {
      clearCommand();
      publish({ command: null, notice });
    } else publish({ command: { id: state.command.id, state: 'unknown' }, notice });
  }

  async function connect() {
    if (!mounted || state.availability !== 'ready' || blockedReason() !== null) return;
    if (!session.settled() || accountEpoch >= Number.MAX_SAFE_INTEGER) return publish({ notice: SESSION_RENEWING });
    stop();
    guard = session.capture();
    accountEpoch += 1;
    const mine = revision;
    publish({ phase: 'loading' });
    try {
      for (const [event, handler] of [
        ['music-preview', onFrame],
        ['music-command', onCommand],
      ] as const) {
        const unsubscribe = await host.listen(event, (payload) => handler(mine, payload));
        if (mine !== revision) return unsubscribe();
        unsubscribes.push(unsubscribe);
      }
      const begun = (await host.invoke('music_preview_begin', { explicitConsent: true, authenticated: true, hidden: false, accountEpoch })) as { generation?: unknown } | null;
      if (!isPositiveSafe(begun?.generation)) throw new Error('generation');
      if (mine !== revision) {
        host.invoke('music_native_stop', { generation: begun.generation }).catch(() => undefined);
        return;
      }
      generation = begun.generation;
      const sources = readSources(await host.invoke('music_preview_sources', { generation }));
      if (mine !== revision) return;
      if (sources === null) return stop('error');
      if (sources.length === 0) return stop('empty');
      publish({ phase: 'choosing', sources });
    } catch {
      if (mine === revision) stop('error');
    }
  }

  async function start() {
    if (state.phase !== 'choosing' || !state.sourceKey || generation === null) return;
    const mine = revision;
    publish({ phase: 'starting' });
    try {
      await host.invoke('music_preview_start', { generation, sourceKey: state.sourceKey });
    } catch {
      if (mine === revision) stop('error');
    }
  }

  function canCommand(action: PreviewAction): boolean {
    const { controls, phase, frameRevision, command, controlsAvailable, blocked } = state;
    return controlsAvailable && blocked === null && controls?.[action] === true && COMMAND_PHASES.includes(phase) && generation !== null && isPositiveSafe(frameRevision) && command === null && commandSerial < Number.MAX_SAFE_INTEGER;
  }

  async function command(action: PreviewAction, seek?: { positionMs: number; startedOn: number | null }) {
    if (!canCommand(action)) return;
    if (action === 'seek' && (!seek || !(seek.positionMs >= 0 && seek.positionMs <= SEEK_MAX_MS) || seek.startedOn !== state.frameRevision)) return;
    const id = ++commandSerial;
    const mine = revision;
    publish({ command: { id, state: 'pending' }, notice: null });
    commandTimer = setTimeout(() => {
      commandTimer = null;
      if (mine === revision && state.command?.id === id) publish({ command: { id, state: 'unknown' }, notice: commandNotice('unknown') });
    }, COMMAND_WAIT_MS);
    const args = { generation, sourceKey: state.sourceKey, requestId: id, expectedRevision: state.frameRevision, action, ...(action === 'seek' ? { positionMs: Math.round(seek!.positionMs) } : {}) };
    let answer: unknown;
    try {
      answer = await host.invoke('music_preview_control', args);
    } catch {
      answer = null;
    }
    if (mine !== revision || state.command?.id !== id) return;
    const accepted = (answer as { accepted?: unknown } | null)?.accepted;
    if (typeof accepted !== 'boolean') return publish({ command: { id, state: 'unknown' }, notice: commandNotice('unknown') });
    if (!accepted) {
      clearCommand();
      const reason = (answer as { reason?: unknown }).reason;
      publish({ command: null, notice: commandNotice(typeof reason === 'string' ? reason : 'unavailable') });
    }
  }

  const onVisibility = () => {
    windowHidden = document.visibilityState === 'hidden';
    publish();
  };

  const controller = {
    getSnapshot: () => state,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    mount() {
      if (active && active !== controller) active.unmount();
      active = controller;
      mounted = true;
      document.addEventListener('visibilitychange', onVisibility);
      void check();
    },
    unmount() {
      mounted = false;
      checkSerial += 1;
      document.removeEventListener('visibilitychange', onVisibility);
      stop();
      if (active === controller) active = null;
    },
    setPrivacyHidden(hidden: boolean) {
      if (hidden === privacyHidden) return;
      privacyHidden = hidden;
      publish();
    },
    check: () => void check(),
    connect: () => void connect(),
    choose: (sourceKey: string) => state.sources.some((source) => source.key === sourceKey) && publish({ sourceKey }),
    start: () => void start(),
    stop: () => stop(),
    canCommand,
    command: (action: PreviewAction, seek?: { positionMs: number; startedOn: number | null }) => void command(action, seek),
  };
  return controller;
}
