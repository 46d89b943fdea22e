// Moves a share's host element into another window and back: the shell's own viewer window, a
// document picture-in-picture window, or the video's own picture-in-picture. Every await is guarded
// by a serial; the shell's window state is taken only for the current chrome generation.
import { invoke } from '../../../services/bridge/nativeBridge';
import { NO_CHROME, readViewerWindowState, type ViewerWindowState } from './viewerWindowState';

export type PopoutKind = 'desktop' | 'document' | 'video';
export type ViewerAction = 'state' | 'ready' | 'minimize' | 'toggle_maximize' | 'start_dragging';

export const VIEWER_URL = 'about:blank#quorin-screen-viewer';
export const VIEWER_NAME = 'quorin-screen-viewer';
const VIEWER_FEATURES = 'popup,width=640,height=420';
const NORMAL = { width: 640, height: 420 };
const EXPANDED = { width: 1120, height: 720 };
const STYLESHEET_MS = 5000;

export const POPUP_BLOCKED = 'Окно заблокировано. Разрешите отдельные окна и повторите.';
export const NO_PICTURE = 'Дождитесь изображения демонстрации и повторите.';
export const NO_PIP = 'В этом браузере откройте «Картинку в картинке» через меню видео. Просмотр здесь продолжается.';
const OPEN_FAILED = 'Не удалось открыть отдельное окно. Просмотр здесь продолжается.';
const CHROME_FAILED = 'Не удалось подтвердить оформление окна. Кнопки окна и возврат показа доступны.';
const CONTROL_FAILED = 'Не удалось управлять окном. Можно вернуть показ в приложение.';

export interface PopoutCallbacks {
  changed: (kind: PopoutKind | null, message?: string, hidden?: boolean, focused?: boolean) => void;
  chromeChanged: (state: ViewerWindowState | null) => void;
}

interface PictureInPictureWindowHost {
  documentPictureInPicture?: { requestWindow(options: { width: number; height: number }): Promise<Window> };
}

class PopoutError extends Error {}

const ownText = (error: unknown) => (error instanceof PopoutError ? error.message : OPEN_FAILED);

/** Copies the opener's stylesheets into the child and waits until the links have loaded (or failed). */
function copyStyles(from: Document, to: Document): Promise<void> {
  const waits: Promise<void>[] = [];
  for (const node of from.head.querySelectorAll('link[rel="stylesheet"], style')) {
    const copy = node.cloneNode(true) as HTMLElement;
    if (copy instanceof HTMLLinkElement && node instanceof HTMLLinkElement) {
      copy.href = node.href;
      waits.push(
        new Promise<void>((resolve) => {
          const timer = setTimeout(resolve, STYLESHEET_MS);
          const done = () => {
            clearTimeout(timer);
            resolve();
          };
          copy.addEventListener('load', done, { once: true });
          copy.addEventListener('error', done, { once: true });
        }),
      );
    }
    to.head.append(copy);
  }
  return Promise.all(waits).then(() => undefined);
}

function prepare(child: Window): void {
  const doc = child.document;
  const base = doc.createElement('base');
  base.href = document.baseURI;
  doc.head.append(base);
  doc.documentElement.lang = document.documentElement.lang || 'ru';
  doc.body.classList.add('screen-popout-document');
  for (const name of ['data-тема', 'style']) {
    const value = document.documentElement.getAttribute(name);
    if (value !== null) doc.documentElement.setAttribute(name, value);
  }
}

const resumeVideos = (host: HTMLElement) => {
  for (const video of host.querySelectorAll('video')) if (video.autoplay) void video.play().catch(() => undefined);
};

export function createPopout(callbacks: PopoutCallbacks) {
  // The element that holds the stream and its controls, and where it returns.
  let hostNode: HTMLElement | null = null;
  let homeNode: HTMLElement | null = null;
  let child: Window | null = null;
  let serial = 0;
  let opening = false;
  let kind: PopoutKind | null = null;
  let expanded = false;
  let generation: string | null = null;
  let chromeAsked = false;
  let cleanup: (() => void) | null = null;

  function cleanUp(): void {
    const run = cleanup;
    cleanup = null;
    run?.();
  }

  function onViewerState(event: Event): void {
    if (kind !== 'desktop') return;
    const state = readViewerWindowState((event as CustomEvent).detail);
    if (state && generation !== null && state.generation === generation) callbacks.chromeChanged(state);
  }

  const onViewerClose = () => close();
  window.addEventListener('quorin-screen-viewer-state', onViewerState);
  window.addEventListener('quorin-screen-viewer-close', onViewerClose);

  async function openChild(desktop: boolean, mine: number): Promise<Window | null> {
    if (desktop) {
      const opened = window.open(VIEWER_URL, VIEWER_NAME, VIEWER_FEATURES);
      if (!opened) throw new PopoutError(POPUP_BLOCKED);
      kind = 'desktop';
      return opened;
    }
    const pip = (window as PictureInPictureWindowHost).documentPictureInPicture;
    if (pip) {
      const opened = await pip.requestWindow(NORMAL);
      kind = 'document';
      return opened;
    }
    const video = hostNode?.querySelector('video');
    if (!video || video.readyState < 2) throw new PopoutError(NO_PICTURE);
    if (typeof video.requestPictureInPicture !== 'function') throw new PopoutError(NO_PIP);
    await video.requestPictureInPicture();
    if (mine !== serial) return null;
    kind = 'video';
    video.addEventListener(
      'leavepictureinpicture',
      () => {
        if (kind !== 'video') return;
        kind = null;
        callbacks.changed(null);
      },
      { once: true },
    );
    callbacks.changed('video');
    return null;
  }

  async function open(desktop: boolean): Promise<void> {
    if (child && !child.closed) {
      child.focus();
      return;
    }
    if (opening || kind === 'video') return;
    serial += 1;
    const mine = serial;
    opening = true;
    const focused = document.activeElement as HTMLElement | null;
    let opened: Window | null = null;
    try {
      opened = await openChild(desktop, mine);
      if (!opened) return;
      if (mine !== serial) {
        opened.close();
        return;
      }
      child = opened;
      prepare(opened);
      const target = opened;
      const closeOnEscape = (event: KeyboardEvent) => {
        if (event.key === 'Escape') close();
      };
      const noMenu = (event: Event) => event.preventDefault();
      const report = () => callbacks.changed(kind, undefined, target.document.hidden, target.document.hasFocus());
      target.addEventListener('pagehide', cleanUp);
      target.addEventListener('beforeunload', cleanUp);
      target.addEventListener('keydown', closeOnEscape);
      target.addEventListener('focus', report);
      target.addEventListener('blur', report);
      target.document.addEventListener('visibilitychange', report);
      if (kind === 'desktop') target.addEventListener('contextmenu', noMenu);
      const was = kind;
      cleanup = () => {
        target.removeEventListener('pagehide', cleanUp);
        target.removeEventListener('beforeunload', cleanUp);
        target.removeEventListener('keydown', closeOnEscape);
        target.removeEventListener('contextmenu', noMenu);
        const host = hostNode;
        const home = homeNode;
        if (host) {
          if (home) home.append(host);
          else host.remove();
          resumeVideos(host);
        }
        if (was === 'desktop') invoke('close_screen_viewer', {}).catch(() => undefined);
        child = null;
        kind = null;
        expanded = false;
        generation = null;
        chromeAsked = false;
        callbacks.chromeChanged(null);
        callbacks.changed(null);
        requestAnimationFrame(() => {
          if (document.activeElement !== document.body && document.activeElement !== null) return;
          (focused && focused !== document.body && focused.isConnected ? focused : home?.querySelector<HTMLElement>('.ss-popout-open'))?.focus();
        });
      };
      await copyStyles(document, target.document);
      if (mine !== serial) return;
      const host = hostNode;
      if (host) {
        target.document.body.append(host);
        resumeVideos(host);
      }
      callbacks.changed(kind);
      target.focus();
      target.requestAnimationFrame(() => target.document.querySelector<HTMLElement>('.ss-popout-return')?.focus());
    } catch (error) {
      if (mine !== serial) return;
      const wasDesktop = kind === 'desktop' || desktop;
      cleanUp();
      opened?.close();
      if (wasDesktop) invoke('close_screen_viewer', {}).catch(() => undefined);
      kind = null;
      child = null;
      callbacks.changed(null, ownText(error));
    } finally {
      if (mine === serial) opening = false;
    }
  }

  function close(): void {
    serial += 1;
    opening = false;
    const was = kind;
    const window = child;
    cleanUp();
    if (was === 'document') window?.close();
    if (was === 'video') {
      kind = null;
      if (document.pictureInPictureElement) void document.exitPictureInPicture().catch(() => undefined);
      callbacks.changed(null);
    }
  }

  function resize(): void {
    expanded = !expanded;
    if (kind === 'desktop') invoke('resize_screen_viewer', { expanded }).catch(() => undefined);
    else child?.resizeTo(expanded ? EXPANDED.width : NORMAL.width, expanded ? EXPANDED.height : NORMAL.height);
  }

  async function enableNativeChrome(): Promise<void> {
    const mine = child;
    if (kind !== 'desktop' || !mine || chromeAsked) return;
    const buttons = ['minimize', 'maximize', 'close'].every((action) => mine.document.querySelector(`[data-window-action="${action}"]`));
    if (!buttons) return;
    chromeAsked = true;
    let readyAsked = false;
    try {
      const first = readViewerWindowState(await invoke('control_screen_viewer', { action: 'state', generation: null }));
      if (child !== mine) return;
      if (!first) throw new Error('viewer state invalid');
      if (!first.supported) {
        callbacks.chromeChanged(first);
        return;
      }
      generation = first.generation;
      callbacks.chromeChanged(first);
      readyAsked = true;
      const ready = readViewerWindowState(await invoke('control_screen_viewer', { action: 'ready', generation: first.generation }));
      if (child !== mine) return;
      if (!ready || ready.generation !== first.generation || !ready.supported || !ready.customChrome) throw new Error('viewer chrome refused');
      callbacks.chromeChanged(ready);
    } catch {
      if (child !== mine) return;
      if (readyAsked) callbacks.changed('desktop', CHROME_FAILED, mine.document.hidden, mine.document.hasFocus());
      else callbacks.chromeChanged(NO_CHROME);
    }
  }

  async function control(action: ViewerAction): Promise<void> {
    const mine = child;
    const asked = generation;
    if (kind !== 'desktop' || asked === null) return;
    try {
      const state = readViewerWindowState(await invoke('control_screen_viewer', { action, generation: asked }));
      if (state && child === mine && state.generation === generation) callbacks.chromeChanged(state);
    } catch {
      if (child === mine) callbacks.changed('desktop', CONTROL_FAILED);
    }
  }

  return {
    place(nextHost: HTMLElement | null, nextHome: HTMLElement | null) {
      hostNode = nextHost;
      homeNode = nextHome;
    },
    open,
    close,
    resize,
    control,
    enableNativeChrome,
    title(name: string) {
      if (child) child.document.title = `${name} — Демонстрация QUORIN`;
    },
    window: () => child,
    kind: () => kind,
    dispose() {
      close();
      window.removeEventListener('quorin-screen-viewer-state', onViewerState);
      window.removeEventListener('quorin-screen-viewer-close', onViewerClose);
    },
  };
}

export type Popout = ReturnType<typeof createPopout>;

let opener: ((identity: string) => void) | null = null;

/** The stage's one way to open the pop-out for a sharer; the tile menu asks through it. */
export function registerPopoutOpener(next: (identity: string) => void): () => void {
  opener = next;
  return () => {
    if (opener === next) opener = null;
  };
}

export const requestPopout = (identity: string): void => opener?.(identity);
