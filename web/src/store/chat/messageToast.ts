// The toast of a message nobody sees, in the words of the channel or conversation it came to.
import { attachmentListPreview, attachmentPreviewLabel } from '../../shared/attachments';
import { строкаПревью } from './messagePreview';
import type { Message, Toast } from '../core/types';
import { peekApp, type AppState } from '../core/useApp';
import { sameHeading } from '../view';

type Body = Record<string, unknown>;

// The line is kept in a private field stamped onto the toast: invisible to copies and comparisons like
// a hidden property, but set by a plain store where a hidden property takes a call into the engine's
// runtime for every toast.
const ReturnsItsArgument = function (target: object) {
  return target;
} as unknown as new (target: object) => object;
class LineStamp extends ReturnsItsArgument {
  #line: string | (() => string);
  constructor(toast: object, line: () => string) {
    super(toast);
    this.#line = line;
  }
  static read(toast: object): string {
    const stamped = toast as LineStamp;
    const line = stamped.#line;
    if (typeof line === 'string') return line;
    return (stamped.#line = line());
  }
}

// A burst of messages replaces most toasts before one is drawn, so the body is made when first read,
// unless a toast of the same heading is up: the merge rule then compares bodies at once.
// One getter serves every toast: a getter written into a literal is a new function per toast, and
// the engine keeps each such toast in its slow dictionary form (microseconds per message).
const PREVIEW_WHEN_READ: PropertyDescriptor = {
  get(this: object): string {
    return LineStamp.read(this);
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
const LazyToast = function (this: Toast, message: Message, authorName: string, line: () => string, where: string, target: Toast['target']) {
  this.id = message.id;
  this.authorName = authorName;
  this.authorSeed = message.authorId;
  this.authorAvatar = message.authorAvatar ?? null;
  new LineStamp(this, line);
  Object.defineProperty(this, 'preview', PREVIEW_WHEN_READ);
  this.повторов = 1;
  this.where = where;
  this.target = target;
} as unknown as new (message: Message, authorName: string, line: () => string, where: string, target: Toast['target']) => Toast;
LazyToast.prototype = Object.prototype;

type Heading = { where: string; target: Toast['target'] };
type KeptHeading = Heading & Pick<AppState, 'guilds' | 'guild' | 'voiceNames' | 'dms'> & { guildId: string | null; named: unknown };

// The messages of a burst to one channel share its heading: it is made again only when what it is
// read from changed, and one text and target per channel make the toasts' comparisons short.
const headings = new Map<string, KeptHeading>();

function headingOf(state: AppState, channelId: string, guildId: string | null, named: unknown): Heading {
  const kept = headings.get(channelId);
  if (kept && kept.guildId === guildId && kept.named === named && kept.guilds === state.guilds && kept.guild === state.guild && kept.voiceNames === state.voiceNames && kept.dms === state.dms) return kept;
  const guild = guildId ? (state.guilds.find((item) => item.id === guildId) ?? null) : null;
  const name = channelName(state, channelId) ?? (typeof named === 'string' ? named : undefined);
  const group = state.dms.find((item) => item.id === channelId && item.type === 'group');
  const where = guildId ? `#${name ?? 'канал'} · ${guild?.name ?? 'сервер'}` : (group?.name ?? '');
  const target: Toast['target'] = guildId ? { kind: 'guild', guildId, channelId } : { kind: 'dm', dmId: channelId };
  const made = { where, target, guildId, named, guilds: state.guilds, guild: state.guild, voiceNames: state.voiceNames, dms: state.dms };
  headings.set(channelId, made);
  return made;
}

export function messageToast(d: Body, message: Message, channelId: string, guildId: string | null): Toast {
  const state = peekApp();
  const { where, target } = headingOf(state, channelId, guildId, d.channelName);
  const line = () => (d.nsfw === true ? AGE_LINE : messageLine(message));
  const authorName = message.bot?.name ?? message.authorName;
  const heading = { authorName, where, target };
  if (!state.toasts.some((toast) => sameHeading(toast, heading))) return new LazyToast(message, authorName, line, where, target);
  // The plain form: a made body needs no getter, which costs more than the body on every merge.
  return { id: message.id, authorName, authorSeed: message.authorId, authorAvatar: message.authorAvatar ?? null, preview: line(), повторов: 1, where, target };
}
