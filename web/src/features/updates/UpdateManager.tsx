// The title bar's update button and its banner: the shell's offer, the manual update the
// service's manifest asks for, or the note that an update has just been applied.
import { ArrowCircleUp } from '@phosphor-icons/react';
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { startBackgroundDownload, type DownloaderState } from './backgroundDownload';
import { isBusy, watchBusy } from './busy';
import { coachmarkAllowed, coachmarkDue, coachmarkKey, FIRST_LOOK_MS, markCoachmarkSeen } from './coachmark';
import { downloadInFront, installAndRelaunch, type ForegroundState } from './foregroundUpdate';
import { percentOf } from './downloadProgress';
import { AppliedNotice } from './AppliedNotice';
import { RUNNING_RELEASE } from './releaseRecord';
import { RestartQuestion } from './RestartQuestion';
import { UpdateWorkspace } from './UpdateWorkspace';
import { workspacePhase } from './workspace';
import { appliedNoticeDone, appliedOnStart } from './seenVersion';
import { hasUnsentDraft } from './unsentDraft';
import { useApp } from '../../store';
import { WhatsNewDialog, type WhatsNewContent } from './WhatsNewDialog';
import { startUpdateCheck, useUpdateFinding, type UpdateFinding } from './updateCheck';
import { DOWNLOAD_PAGE } from './versionManifest';
import './updates.css';

interface Banner {
  title: string;
  description: string;
  notes: string;
  download?: string;
}

const BACKGROUND_TEXT = 'Загружаем обновление в фоне';
const DRAFT_TEXT = 'Сначала отправьте или уберите неотправленный текст в чате.';
const INSTALLING = { received: 0, total: null, finished: true };
const UNKNOWN_NATIVE = new Set(['installing', 'installed', 'install-unknown']);
const HELD = new Set<ForegroundState['phase']>(['downloading', 'verifying', 'stalled']);

/** The foreground phase after "Проверить состояние" asked the updater where it stands. */
function observedPhase(native: string, current: ForegroundState['phase']): ForegroundState['phase'] {
  if (native === 'ready') return 'ready';
  if (native === 'download-failed') return 'failed';
  if (UNKNOWN_NATIVE.has(native)) return 'unknown';
  if (native === 'verifying') return 'verifying';
  return current === 'verifying' ? 'downloading' : current;
}

const FOREGROUND_TEXT: Record<ForegroundState['phase'], string> = {
  downloading: 'Обновление…',
  verifying: 'Проверяем подпись',
  stalled: 'Данные пока не приходят. Исходная загрузка ещё выполняется; повторную не запускаем.',
  ready: 'Обновление готово. Перезапустите QUORIN, чтобы установить.',
  installing: 'Начинаем установку',
  unknown: 'Установка уже началась или её результат ещё не подтверждён. Повторно её не запускаем.',
  failed: 'Обновление не установилось. Попробуйте ещё раз или скачайте установщик.',
};

function foregroundText(state: ForegroundState): string {
  const percent = percentOf(state.progress);
  return state.phase === 'downloading' && percent !== null ? `${FOREGROUND_TEXT.downloading} ${percent}%` : FOREGROUND_TEXT[state.phase];
}

function bannerOf(finding: UpdateFinding, background: DownloaderState | null): Banner | null {
  if (finding.вид === 'вручную') {
    return { title: `Нужно обновить QUORIN до ${finding.manifest.version}`, description: 'Автообновление появится после этой установки', notes: finding.manifest.notes, download: finding.manifest.url };
  }
  if (finding.вид === 'обновлятор') {
    const phase = background?.phase ?? finding.offer.nativePhase;
    const ready = phase === 'ready';
    const unknown = UNKNOWN_NATIVE.has(phase ?? '');
    return {
      title: `${ready ? 'Готово' : 'Доступно'} обновление QUORIN ${finding.offer.version}`,
      description: unknown
        ? 'Установка уже началась или её результат ещё не подтверждён. Повторно её не запускаем.'
        : ready
          ? 'Обновление готово. Перезапустите QUORIN, чтобы установить.'
          : phase === 'downloading' || phase === 'verifying'
            ? BACKGROUND_TEXT
            : '',
      notes: finding.offer.body,
    };
  }
  return null;
}

const LOOK_EVENTS = ['focus', 'mouseup', 'keyup', 'focusin'] as const;

/** The hint the button opens by itself for `version`, and the call that counts it as seen. */
function useCoachmark(version: string | null, trigger: RefObject<HTMLButtonElement | null>, open: boolean): { text: string | null; seen: () => void } {
  const [text, setText] = useState<string | null>(null);
  const key = version === null ? null : coachmarkKey(version);
  useEffect(() => {
    if (key === null || open) return;
    const look = () => {
      if (!coachmarkAllowed(trigger.current)) return;
      const due = coachmarkDue(localStorage, key, Date.now());
      if (due === null) return;
      markCoachmarkSeen(localStorage, key, Date.now());
      setText(due);
    };
    const timer = setTimeout(look, FIRST_LOOK_MS);
    for (const name of LOOK_EVENTS) window.addEventListener(name, look);
    document.addEventListener('visibilitychange', look);
    return () => {
      clearTimeout(timer);
      for (const name of LOOK_EVENTS) window.removeEventListener(name, look);
      document.removeEventListener('visibilitychange', look);
    };
  }, [key, open, trigger]);
  const seen = useCallback(() => {
    if (key !== null) markCoachmarkSeen(localStorage, key, Date.now());
    setText(null);
  }, [key]);
  return { text, seen };
}

function versionOf(finding: UpdateFinding): string | null {
  if (finding.вид === 'обновлятор') return finding.offer.version;
  return finding.вид === 'вручную' ? finding.manifest.version : null;
}

export function UpdateManager() {
  const finding = useUpdateFinding((state) => state.finding);
  const hidden = useUpdateFinding((state) => state.hidden);
  const [open, setOpen] = useState(false);
  const [whatsNew, setWhatsNew] = useState<WhatsNewContent | null>(null);
  const [applied, setApplied] = useState(() => appliedOnStart(RUNNING_RELEASE.version) !== null);
  const closeApplied = useCallback(() => {
    appliedNoticeDone();
    setApplied(false);
  }, []);
  const showRelease = useCallback(() => {
    closeApplied();
    setWhatsNew(RUNNING_RELEASE);
  }, [closeApplied]);
  const [background, setBackground] = useState<DownloaderState | null>(null);
  const [front, setFront] = useState<ForegroundState | null>(null);
  const [asking, setAsking] = useState(false);
  const [deferred, setDeferred] = useState(false);
  const [draftAsked, setDraftAsked] = useState(false);
  const [workspace, setWorkspace] = useState(false);
  const [checking, setChecking] = useState(false);
  // "Установить позже": a finished download only shows that it is ready.
  const [later, setLater] = useState(false);
  const laterRef = useRef(false);
  const chooseLater = (on: boolean) => {
    laterRef.current = on;
    setLater(on);
  };
  const draftWaiting = useApp(hasUnsentDraft) && draftAsked;
  const trigger = useRef<HTMLButtonElement>(null);
  const coachmark = useCoachmark(hidden ? null : versionOf(finding), trigger, open);
  useEffect(() => startUpdateCheck(), []);
  const offer = finding.вид === 'обновлятор' ? finding.offer : null;
  useEffect(() => {
    if (!offer?.background || front) return;
    const downloader = startBackgroundDownload({ update: offer, storage: sessionStorage, blocked: () => isBusy(), onState: setBackground });
    downloader.setEnabled(!hidden);
    const stopWatching = watchBusy(() => downloader.wake());
    return () => {
      stopWatching();
      downloader.dispose();
    };
  }, [offer, hidden, front]);
  const install = useCallback(async () => {
    if (!offer) return;
    setAsking(false);
    // The relaunch would drop what the user is still typing: say so and let them finish first.
    if (hasUnsentDraft()) {
      setDraftAsked(true);
      setOpen(true);
      setWorkspace(true);
      return;
    }
    setDraftAsked(false);
    setFront((current) => ({ phase: 'installing', progress: current?.progress ?? INSTALLING }));
    const outcome = await installAndRelaunch(offer);
    setFront((current) => ({ phase: outcome, progress: current?.progress ?? INSTALLING }));
  }, [offer]);
  useEffect(() => {
    if (!deferred) return;
    return watchBusy(() => {
      if (isBusy()) return;
      setDeferred(false);
      void install();
    });
  }, [deferred, install]);
  const banner = bannerOf(finding, background);
  const dialog = whatsNew ? <WhatsNewDialog content={whatsNew} onClose={() => setWhatsNew(null)} /> : null;
  if (!banner) {
    if (!applied && !dialog) return null;
    return (
      <div className="title-update">
        <button type="button" className="icon-button" aria-label="Что нового в QUORIN" data-tip="Что нового в QUORIN" data-tip-side="bottom" onClick={showRelease}>
          <ArrowCircleUp size={16} />
        </button>
        {applied ? <AppliedNotice release={RUNNING_RELEASE} onOpen={showRelease} onClose={closeApplied} /> : null}
        {dialog}
      </div>
    );
  }
  const ready = front?.phase === 'ready' || (!front && (background?.phase ?? offer?.nativePhase) === 'ready');
  const restart = () => (isBusy() ? setAsking(true) : void install());
  const update = async () => {
    if (!offer) return;
    const done = await downloadInFront(offer, setFront);
    if (done && !laterRef.current) restart();
  };
  const nativeNow = background?.phase ?? offer?.nativePhase ?? null;
  const unknown = front ? front.phase === 'unknown' : UNKNOWN_NATIVE.has(nativeNow ?? '');
  const held = front ? HELD.has(front.phase) : nativeNow === 'downloading' || nativeNow === 'verifying';
  const phase = workspacePhase({
    unknown,
    installing: front?.phase === 'installing',
    'waiting-draft': draftWaiting,
    'waiting-call': deferred,
    ready,
    stalled: front?.phase === 'stalled',
    verifying: front ? front.phase === 'verifying' : nativeNow === 'verifying',
    failed: front?.phase === 'failed',
  });
  const progress = front?.progress ?? { received: background?.receivedBytes ?? offer?.receivedBytes ?? 0, total: background?.totalBytes ?? offer?.totalBytes ?? null, finished: false };
  const observe = async () => {
    if (!offer?.observe || checking) return;
    setChecking(true);
    let seen = progress;
    try {
      const native = await offer.observe((received, total) => {
        seen = { received, total, finished: false };
      });
      if (front || native === 'download-failed') setFront((current) => ({ phase: observedPhase(native, current?.phase ?? 'downloading'), progress: seen }));
      else setBackground({ phase: native, receivedBytes: seen.received, ...(seen.total === null ? {} : { totalBytes: seen.total }) });
    } catch (error) {
      console.warn('[обновление] состояние не получено:', error);
    } finally {
      setChecking(false);
    }
  };
  const percent = front?.phase === 'downloading' ? percentOf(front.progress) : null;
  const title = front?.phase === 'failed' ? 'Ошибка обновления' : 'Обновление QUORIN';
  const label = percent === null ? title : `${title}: ${percent}%`;
  const description = draftWaiting ? DRAFT_TEXT : deferred ? 'Скачано — перезапустим, когда закончится звонок' : front ? foregroundText(front) : banner.description;
  return (
    <div className="title-update">
      <button
        ref={trigger}
        type="button"
        className="icon-button"
        aria-label={label}
        data-tip={label}
        data-tip-side="bottom"
        aria-expanded={open}
        onClick={() => {
          coachmark.seen();
          setOpen(!open);
        }}
      >
        <ArrowCircleUp size={16} />
      </button>
      {coachmark.text && !open && !hidden ? (
        <div className="title-update-banner" role="dialog" aria-label={banner.title}>
          <strong>{banner.title}</strong>
          <p>{coachmark.text}</p>
          <div className="title-update-actions">
            <button type="button" onClick={coachmark.seen}>
              Понятно
            </button>
          </div>
        </div>
      ) : null}
      {open && !hidden ? (
        <div className="title-update-banner" role="dialog" aria-label={banner.title} onClickCapture={coachmark.seen}>
          <strong>{banner.title}</strong>
          {description ? <p>{description}</p> : null}
          <div className="title-update-actions">
            {banner.notes ? (
              <button type="button" onClick={() => setWhatsNew({ version: versionOf(finding) ?? '', text: banner.notes })}>
                Подробнее
              </button>
            ) : null}
            {offer && (held || unknown) ? (
              <button
                type="button"
                onClick={() => {
                  setOpen(false);
                  setWorkspace(true);
                }}
              >
                Состояние обновления
              </button>
            ) : offer && ready ? (
              <button type="button" onClick={restart}>
                Перезапустить
              </button>
            ) : null}
            {offer && !ready && !held && !unknown && (!front || front.phase === 'failed') ? (
              <button type="button" onClick={() => void update()}>
                {front?.phase === 'failed' ? 'Ещё раз' : 'Обновить'}
              </button>
            ) : null}
            {front?.phase === 'failed' ? (
              <a href={DOWNLOAD_PAGE} target="_blank" rel="noreferrer">
                Скачать установщик
              </a>
            ) : null}
            {banner.download ? (
              <a href={banner.download} target="_blank" rel="noreferrer">
                Скачать
              </a>
            ) : null}
            {deferred ? (
              <button type="button" onClick={() => setDeferred(false)}>
                Не обновлять после звонка
              </button>
            ) : front?.phase !== 'downloading' ? (
              <button type="button" onClick={() => useUpdateFinding.setState({ hidden: true })}>
                Позже
              </button>
            ) : null}
          </div>
          {asking ? (
            <RestartQuestion
              kind="app"
              onCancel={() => setAsking(false)}
              onNow={() => void install()}
              onAfterCall={() => {
                setAsking(false);
                setDeferred(true);
              }}
            />
          ) : null}
        </div>
      ) : null}
      {applied && !open && !coachmark.text ? <AppliedNotice release={RUNNING_RELEASE} onOpen={showRelease} onClose={closeApplied} /> : null}
      {workspace && offer ? (
        <UpdateWorkspace
          version={offer.version}
          phase={phase}
          progress={progress}
          percent={percentOf(progress)}
          later={later}
          checking={checking}
          canObserve={offer.observe !== undefined}
          onClose={() => setWorkspace(false)}
          onLater={() => {
            chooseLater(true);
            setWorkspace(false);
          }}
          onObserve={() => void observe()}
          onRetry={() => void update()}
          onInstall={() => {
            setWorkspace(false);
            chooseLater(false);
            restart();
          }}
        />
      ) : null}
      {dialog}
    </div>
  );
}
