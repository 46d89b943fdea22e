// The toast of a message nobody sees, in the words of the channel or conversation it came to.
import { attachmentListPreview, attachmentPreviewLabel } from '../../shared/attachments';
import { строкаПревью } from './messagePreview';
import type { Message, Toast } from '../core/types';
import { peekApp, type AppState } from '../core/useApp';
import { sameHeading } from '../view';

type Body = Record<string, unknown>;

const LINE = Symbol('preview line');
type Lazy = { [LINE]: string | (() => string) };

// A burst of messages replaces most toasts before one is drawn, so the body is made when first read,
// unless a toast of the same heading is up: the merge rule then compares bodies at once.
// One getter serves every toast: a getter written into a literal is a new function per toast, and
// the engine keeps each such toast in its slow dictionary form (microseconds per message).
const PREVIEW_WHEN_READ: PropertyDescriptor = {
  get(this: Lazy): string {
    const line = this[LINE];
    if (typeof line === 'string') return line;
    return (this[LINE] = line());
  },
  enumerable: true,
  configurable: true,
};

const AGE_LINE = 'Сообщение в канале 18+';

/** The message's own line: its text's preview, or the label of its attachments. */
const messageLine = (message: Message): string =>
  message.content.trim() !== '' ? строкаПревью(message.content, {}, 200) : attachmentPreviewLabel(attachmentListPreview(message.attachments));

/** A message toast after an edit of its message: the new line, or itself when that changes nothing.
 *  A toast that stood for an 18+ channel keeps saying so, since the edit did not make it accepted. */
export function editedToast(toast: Toast, message: Message): Toast {
  if (toast.preview === AGE_LINE) return toast;
  const preview = messageLine(message);
  return preview === toast.preview ? toast : { ...toast, preview };
}

function channelName(state: AppState, channelId: string): string | undefined {
  return state.guild?.channels.find((channel) => channel.id === channelId)?.name ?? state.voiceNames[channelId];
}

// Built by a constructor so that every toast has one shape with room for its fields; its objects are
// plain ones (their prototype is Object's), as a literal toast is.
const LazyToast = function (this: Toast & Lazy, message: Message, authorName: string, line: () => string, where: string, target: Toast['target']) {
  this.id = message.id;
  this.authorName = authorName;
  this.authorSeed = message.authorId;
  this.authorAvatar = message.authorAvatar ?? null;
  // The line stays out of sight of copies and comparisons.
  Object.defineProperty(this, LINE, { value: line, writable: true });
  Object.defineProperty(this, 'preview', PREVIEW_WHEN_READ);
  this.повторов = 1;
  this.where = where;
  this.target = target;
} as unknown as new (message: Message, authorName: string, line: () => string, where: string, target: Toast['target']) => Toast;
LazyToast.prototype = Object.prototype;

export function messageToast(d: Body, message: Message, channelId: string, guildId: string | null): Toast {
  const state = peekApp();
  const guild = guildId ? (state.guilds.find((item) => item.id === guildId) ?? null) : null;
  const name = channelName(state, channelId) ?? (typeof d.channelName === 'string' ? d.channelName : undefined);
  const group = state.dms.find((item) => item.id === channelId && item.type === 'group');
  const line = () => (d.nsfw === true ? AGE_LINE : messageLine(message));
  const where = guildId ? `#${name ?? 'канал'} · ${guild?.name ?? 'сервер'}` : (group?.name ?? '');
  const target: Toast['target'] = guildId ? { kind: 'guild', guildId, channelId } : { kind: 'dm', dmId: channelId };
  const authorName = message.bot?.name ?? message.authorName;
  if (!state.toasts.some((toast) => sameHeading(toast, { authorName, where, target }))) return new LazyToast(message, authorName, line, where, target);
  // The plain form: a made body needs no getter, which costs more than the body on every merge.
  return { id: message.id, authorName, authorSeed: message.authorId, authorAvatar: message.authorAvatar ?? null, preview: line(), повторов: 1, where, target };
}
