// The page's small requests to the desktop shell, each with what a plain browser does instead.
import { emitQuietly, isDesktopShell } from '../bridge/nativeBridge';
import { notificationsWanted } from '../push/pushEnvironment';

// The schemes the shell hands to the system; any other address (a script, a file) opens nothing.
const OPENABLE = /^(?:https?:\/\/|mailto:|tel:)/i;

export const opensOutside = (url: string): boolean => OPENABLE.test(url);

function openInBrowser(url: string): void {
  window.open(url, '_blank', 'noopener,noreferrer');
}

export function signalUiReady(): void {
  emitQuietly('ui-ready');
}

export function openExternal(url: string): void {
  if (!opensOutside(url)) return;
  if (isDesktopShell()) emitQuietly('open-external', url);
  else openInBrowser(url);
}

/** One of the service's documents; the shell opens only its own hosts. */
export function openDocument(url: string): void {
  if (!opensOutside(url)) return;
  if (isDesktopShell()) emitQuietly('open-document', url);
  else openInBrowser(url);
}

export function relaunchApp(): void {
  emitQuietly('relaunch-app');
}

/** The shell forgets the engine's stored microphone decisions and restarts. */
export function resetMicrophone(): void {
  emitQuietly('mic-reset');
}

export function setSpeaking(on: boolean): void {
  emitQuietly('voice-speaking', on);
}

/** Draws the eye to the taskbar button while the window is elsewhere. */
export function flashTaskbar(): void {
  if (!isDesktopShell() || !notificationsWanted() || document.hasFocus()) return;
  emitQuietly('taskbar-flash');
}

