// What each shortcut does. Most press the marked control on the screen, so that a shortcut does what
// the visible button does and is missing exactly when the button is.
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { SAVE_TEXTS, save as saveSettings } from '../../../store/session';
import { focusableIn } from '../../../kit/layers';
import { toggleSwitcher } from '../switcher/switcherOpen';
import { returnToLastPlace } from './lastPlace';
import { isEditable } from './match';
import { firstVisible, isDisabled, visible } from './onScreen';
import { toggleShortcuts } from './shortcutsOpen';

export const KEY_EVENT = 'quoval:клавиша';

/** Offers a shortcut to whoever listens on the target; true when a listener took it. */
export function announce(id: string, target: EventTarget = window): boolean {
  const detail = { id, сделано: false };
  target.dispatchEvent(new CustomEvent(KEY_EVENT, { detail }));
  return detail.сделано;
}

type RowFilter = 'all' | 'unread' | 'mentioned';

/** Clicks the next visible navigation row after (or before) the active one, wrapping around. */
export function cycleRows(kind: 'channel' | 'place', step: 1 | -1, filter: RowFilter = 'all'): boolean {
  const rows = [...document.querySelectorAll<HTMLElement>(`[data-nav="${kind}"]`)].filter(visible);
  const count = rows.length;
  const active = rows.findIndex((row) => row.dataset.active === 'true');
  for (let taken = 1; taken <= count; taken += 1) {
    const at = active < 0 ? (step > 0 ? taken - 1 : count - taken) : (((active + step * taken) % count) + count) % count;
    if (at === active) break;
    const row = rows[at];
    if (row.dataset.locked === 'true' || isDisabled(row) || row.closest("[data-voice='true']")) continue;
    if (filter === 'unread' && row.dataset.unread !== 'true') continue;
    if (filter === 'mentioned' && row.dataset.mentioned !== 'true') continue;
    row.click();
    row.scrollIntoView?.({ block: 'nearest' });
    return true;
  }
  return false;
}

export function cycleRegions(step: 1 | -1): boolean {
  const regions = [...document.querySelectorAll<HTMLElement>('[data-область]')].filter(visible);
  if (regions.length === 0) return false;
  const here = regions.findIndex((region) => region.contains(document.activeElement));
  const next = regions[(((here < 0 ? (step > 0 ? -1 : 0) : here) + step) % regions.length + regions.length) % regions.length];
  const target =
    firstVisible('[data-область-фокус]', next) ?? firstVisible('[data-active="true"],[aria-current="page"]', next) ?? focusableIn(next).find(visible) ?? null;
  if (!target) return false;
  target.focus();
  return true;
}

const TOOLS_IDS = new Set(['search', 'pins', 'gif', 'sticker', 'upload']);

function tipOf(control: HTMLElement): string {
  return control.dataset.tip || control.title || '';
}

/** Presses the marked control of a shortcut, or focuses its marked field. */
export function pressMarked(id: string): boolean {
  const field = firstVisible(`[data-shortcut-field="${id}"]`);
  if (field) {
    field.focus();
    if (field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement) field.select();
    return true;
  }
  const control = firstVisible(`[data-shortcut="${id}"]`);
  if (!control) {
    if (!TOOLS_IDS.has(id)) return false;
    const tools = [...document.querySelectorAll<HTMLElement>(`[data-shortcut-tools~="${id}"]`)].find((element) => visible(element) && !isDisabled(element));
    return tools ? announce(id, tools) : false;
  }
  if (isDisabled(control)) {
    store.showToast({ вид: 'служебное', id: `shortcut-${id}`, authorName: control.getAttribute('aria-label') || 'Недоступно', preview: tipOf(control), тон: 'отказ' });
    return true;
  }
  const controlled = control.getAttribute('aria-expanded') === 'true' ? document.getElementById(control.getAttribute('aria-controls') ?? '') : null;
  const expandedField = controlled ? [...controlled.querySelectorAll('input,textarea,[contenteditable="true"]')].find(isEditable) : null;
  if (expandedField instanceof HTMLElement) {
    expandedField.focus();
    return true;
  }
  if (isEditable(control)) {
    control.focus();
    if (control instanceof HTMLInputElement || control instanceof HTMLTextAreaElement) control.select();
    return true;
  }
  // A control whose click means something else (a menu button) takes the command as an event.
  if (control.hasAttribute('data-shortcut-command')) {
    control.dispatchEvent(new CustomEvent('shortcut-command', { detail: id }));
    return true;
  }
  control.click();
  return true;
}

const ZOOM_STEPS = [50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200];

export function zoomStep(current: number, direction: 'in' | 'out' | 'reset'): number {
  if (direction === 'reset') return 100;
  if (direction === 'in') return ZOOM_STEPS.find((step) => step > current + 0.5) ?? 200;
  return [...ZOOM_STEPS].reverse().find((step) => step < current - 0.5) ?? 50;
}

function zoom(direction: 'in' | 'out' | 'reset'): boolean {
  const current = Number((useSession.getState().user?.settings as Record<string, unknown> | undefined)?.uiScale ?? 100);
  const next = zoomStep(Number.isFinite(current) ? current : 100, direction);
  void saveSettings({ uiScale: next }, { безОтката: ['uiScale'] }).then((outcome) => {
    if (outcome.ok) return;
    const text = outcome.settingsIssue ? SAVE_TEXTS[outcome.settingsIssue] : null;
    store.showToast({ вид: 'служебное', id: 'ui-scale', authorName: 'Масштаб не сохранился', preview: text ?? 'Сейчас он стоит, но после перезапуска вернётся прежний.', тон: 'отказ' });
  });
  return true;
}

function soundboard(): boolean {
  if (!store.mediaSide().голос?.звонок().connected) return false;
  const control = firstVisible('[data-call-stage] [data-shortcut="soundboard"],[data-call-overlay] [data-shortcut="soundboard"]') ?? firstVisible('[data-shortcut="soundboard"]');
  if (!control || isDisabled(control)) return false;
  if (!announce('soundboard', control)) control.click();
  return true;
}

function markChannelRead(): boolean {
  if (announce('mark-channel-read')) return true;
  const state = store.useApp.getState();
  const id = state.view === 'dm' ? state.currentDmId : state.view === 'guild' ? state.currentChannelId : null;
  if (!id) return false;
  store.markRead(id);
  return true;
}

function markGuildRead(): boolean {
  const state = store.useApp.getState();
  if (state.view !== 'guild' || !state.guild) return false;
  const taken = announce('mark-guild-read');
  const guild = state.guild;
  const pending = guild.channels.some((channel) => (state.unread[channel.id] ?? 0) > 0 || state.mentioned[channel.id] === true);
  if (pending) void store.markGuildRead(guild.id);
  return taken || pending;
}

const ACTIONS: Record<string, () => boolean> = {
  'quick-switcher': () => (toggleSwitcher(), true),
  shortcuts: () => (toggleShortcuts(), true),
  'channel-prev': () => cycleRows('channel', -1),
  'channel-next': () => cycleRows('channel', 1),
  'unread-prev': () => cycleRows('channel', -1, 'unread'),
  'unread-next': () => cycleRows('channel', 1, 'unread'),
  'mention-prev': () => cycleRows('channel', -1, 'mentioned'),
  'mention-next': () => cycleRows('channel', 1, 'mentioned'),
  'guild-prev': () => cycleRows('place', -1),
  'guild-next': () => cycleRows('place', 1),
  'last-place': returnToLastPlace,
  'region-next': () => cycleRegions(1),
  'region-prev': () => cycleRegions(-1),
  'new-group': () => (store.openNewDm(), true),
  'history-back': () => (history.back(), true),
  'history-forward': () => (history.forward(), true),
  'mark-channel-read': markChannelRead,
  'mark-guild-read': markGuildRead,
  'oldest-unread': () => announce('oldest-unread'),
  'scroll-up': () => announce('scroll-up'),
  'scroll-down': () => announce('scroll-down'),
  'zoom-in': () => zoom('in'),
  'zoom-out': () => zoom('out'),
  'zoom-reset': () => zoom('reset'),
  soundboard,
};

/** Runs a shortcut; false when there was nothing to do. */
export const performShortcut = (id: string): boolean => (ACTIONS[id] ?? (() => pressMarked(id)))();

export const NAVIGATION_IDS = /^(channel|unread|mention|guild)-(prev|next)$|^last-place$/;
