// The page's one key handler: finds the table entries a key calls where the focus is, runs them, and
// otherwise sends a typed letter to the composer.
import { isDesktopShell } from '../../../services/bridge/nativeBridge';
import { closeOnNavigation, openLayerCount } from '../../../kit/layers';
import { isPushToTalkKey } from '../../../store/voice';
import { trackLastPlace } from './lastPlace';
import { keyLocation, matchingEntries } from './match';
import { firstVisible } from './onScreen';
import { NAVIGATION_IDS, performShortcut } from './perform';

const NO_TYPING_INSIDE = '[role="menu"],[role="listbox"],[role="tablist"],[role="grid"],[role="tree"]';

function typeToFocus(event: KeyboardEvent): void {
  if (event.key.length !== 1 || event.key === ' ' || event.ctrlKey || event.metaKey || event.altKey) return;
  if (openLayerCount() > 0 || isPushToTalkKey(event)) return;
  if (document.activeElement?.closest(NO_TYPING_INSIDE)) return;
  const field = firstVisible<HTMLTextAreaElement>('[data-composer] textarea');
  if (!field || field.disabled || field.readOnly) return;
  field.focus();
}

function swallow(event: KeyboardEvent): void {
  event.preventDefault();
  event.stopPropagation();
}

export function onShortcutKey(event: KeyboardEvent): void {
  if (event.defaultPrevented || event.isComposing) return;
  const location = keyLocation(document.activeElement);
  const shell = isDesktopShell();
  const entries = matchingEntries(event, location, shell);
  if (entries.length === 0) {
    if (location === 'none') typeToFocus(event);
    return;
  }
  for (const entry of entries) {
    if (entry.owner) continue;
    if (event.repeat && !entry.repeat) return swallow(event);
    if (!performShortcut(entry.id)) continue;
    swallow(event);
    if (NAVIGATION_IDS.test(entry.id)) closeOnNavigation();
    return;
  }
  // Inside the shell the webview's own actions for these keys never run.
  if (shell && entries.some((entry) => !entry.owner) && (event.ctrlKey || event.metaKey || event.altKey)) swallow(event);
}

/** Installed when the frame mounts; the returned call removes it. */
export function installShortcuts(): () => void {
  const stopTracking = trackLastPlace();
  window.addEventListener('keydown', onShortcutKey);
  return () => {
    window.removeEventListener('keydown', onShortcutKey);
    stopTracking();
  };
}
