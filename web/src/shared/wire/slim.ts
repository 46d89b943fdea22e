// The slim wire form: keys holding "nothing" are left out in transit and restored by every reader.
type Rec = Record<string, unknown>;

export const MESSAGE_OMITTABLE = [
  'authorAvatar', 'authorFrame', 'authorNameStyle', 'invite', 'poll', 'replyTo', 'preview',
  'forwardedFrom', 'forwardedSource', 'kind', 'sticker', 'gif', 'bot', 'emojis',
] as const;
export const MESSAGE_EMPTY_LISTS = ['reactions', 'mentions', 'attachments'] as const;
export const MESSAGE_FALSE_FLAGS = ['edited'] as const;
export const MESSAGE_CLIENT_ONLY = ['reactionOptimistic', 'reactionConfirmed'] as const;
export const POLL_OMITTABLE = ['closesAt'] as const;
export const POLL_EMPTY_LISTS = ['mine'] as const;
export const INVITE_OMITTABLE = [
  'channelId', 'channelName', 'guildIcon', 'code', 'groupName', 'groupIcon', 'guildBanner', 'guildBannerColor',
] as const;
export const MEMBER_OMITTABLE = ['avatar', 'nickname'] as const;

const GROUP_INVITE_KEYS = ['code', 'groupName', 'groupIcon'] as const;
const SERVER_INVITE_KEYS = ['channelId', 'channelName', 'guildIcon', 'code', 'guildBanner', 'guildBannerColor'] as const;

const isRecord = (value: unknown): value is Rec => value !== null && typeof value === 'object' && !Array.isArray(value);

export function безПустыхВложенных<T extends Rec>(record: T, nullKeys: readonly string[], listKeys: readonly string[]): T {
  const out: Rec = { ...record };
  for (const key of nullKeys) if (out[key] === null || out[key] === undefined) delete out[key];
  for (const key of listKeys) if (!Array.isArray(out[key]) || (out[key] as unknown[]).length === 0) delete out[key];
  return out as T;
}

export function slimMessage<T extends Rec>(message: T): T {
  const out = безПустыхВложенных(message, MESSAGE_OMITTABLE, MESSAGE_EMPTY_LISTS) as Rec;
  for (const key of MESSAGE_FALSE_FLAGS) if (out[key] === false || out[key] === undefined) delete out[key];
  for (const key of MESSAGE_CLIENT_ONLY) delete out[key];
  if (isRecord(out.poll)) out.poll = безПустыхВложенных(out.poll, POLL_OMITTABLE, POLL_EMPTY_LISTS);
  if (isRecord(out.invite)) {
    const invite = безПустыхВложенных(out.invite, INVITE_OMITTABLE, []);
    if (invite.dead === false) delete invite.dead;
    out.invite = invite;
  }
  return out as T;
}

// The full form's defaults, set by a constructor whose objects are plain ones (their prototype is
// Object's). A literal would do the same, but the engine moves a literal whose objects live long (as
// a feed's messages do) into the old generation at birth, and that allocation cost the fill several
// times its own work under load.
const MessageDefaults = function (this: Rec) {
  this.authorAvatar = null;
  this.authorFrame = null;
  this.authorNameStyle = null;
  this.invite = null;
  this.poll = null;
  this.replyTo = null;
  this.preview = null;
  this.forwardedFrom = null;
  this.forwardedSource = null;
  this.kind = null;
  this.sticker = null;
  this.gif = null;
  this.bot = null;
  this.emojis = null;
  this.reactions = [];
  this.mentions = [];
  this.attachments = [];
  this.edited = false;
} as unknown as new () => Rec;
MessageDefaults.prototype = Object.prototype;

/** The full form of a record its schema has checked (so it holds no key of its own named `__proto__`). */
export function fatMessage<T extends Rec>(message: T): T {
  // Defaults first, record over them: adding keys one by one after a copy is far slower in V8.
  const out: Rec = Object.assign(new MessageDefaults(), message);
  // Only a key the record holds as undefined can have put undefined over its default: reading the
  // record's few keys costs far less than asking the copy for every default by name.
  for (const key in message) {
    if (message[key] !== undefined) continue;
    if ((MESSAGE_OMITTABLE as readonly string[]).includes(key)) out[key] = null;
    else if ((MESSAGE_EMPTY_LISTS as readonly string[]).includes(key)) out[key] = [];
    else if (key === 'edited') out[key] = false;
  }
  if (isRecord(out.poll)) out.poll = { closesAt: null, mine: [], ...out.poll };
  if (isRecord(out.invite)) {
    const invite: Rec =
      'groupId' in out.invite ? { code: null, groupName: null, groupIcon: null, dead: false, ...out.invite } : { channelId: null, channelName: null, guildIcon: null, code: null, guildBanner: null, guildBannerColor: null, ...out.invite };
    for (const key of 'groupId' in invite ? GROUP_INVITE_KEYS : SERVER_INVITE_KEYS) if (invite[key] === undefined) invite[key] = null;
    out.invite = invite;
  }
  return out as T;
}

export function fatMember<T extends Rec>(member: T): T {
  const out: Rec = { ...member };
  for (const key of MEMBER_OMITTABLE) if (out[key] === undefined) out[key] = null;
  return out as T;
}

type EmptyValue = 'нуль' | 'ложь' | 'пусто';
type NullableRule = { path: readonly string[]; empties: readonly EmptyValue[] };

const nullAt = (...path: string[]): NullableRule => ({ path, empties: ['нуль'] });

export const ПУСТОЕ_В_КАДРАХ: Readonly<Record<string, readonly NullableRule[]>> = {
  'send-refused': [nullAt('nonce')],
  'channel:create': [nullAt('channel', 'categoryId'), nullAt('channel', 'topic')],
  'poll:update': [nullAt('poll', 'closesAt')],
  'member:voice-restriction': [
    { path: ['muted'], empties: ['ложь'] },
    { path: ['deafened'], empties: ['ложь'] },
  ],
  'voice:invite': [nullAt('guildIcon'), nullAt('code'), nullAt('from', 'avatar')],
  'voice:kicked': [{ path: ['channelName'], empties: ['нуль', 'пусто'] }],
  'guild:kicked': [{ path: ['reason'], empties: ['нуль', 'пусто'] }],
  'call:ring': [nullAt('from', 'avatar')],
  'friend:request': [nullAt('from', 'avatar')],
  'friend:accept': [nullAt('from', 'avatar')],
  presence: [{ path: ['idle'], empties: ['ложь'] }],
};

function isEmpty(value: unknown, kinds: readonly EmptyValue[]): boolean {
  return (kinds.includes('нуль') && value === null) || (kinds.includes('ложь') && value === false) || (kinds.includes('пусто') && value === '');
}

function dropPath(value: unknown, path: readonly string[], kinds: readonly EmptyValue[]): unknown {
  if (!isRecord(value)) return value;
  const [head, ...rest] = path;
  if (!(head in value)) return value;
  if (rest.length === 0) {
    if (!isEmpty(value[head], kinds)) return value;
    const copy = { ...value };
    delete copy[head];
    return copy;
  }
  const inner = dropPath(value[head], rest, kinds);
  return inner === value[head] ? value : { ...value, [head]: inner };
}

/** Slims a frame's payload by type; copies only when something is removed. */
export function безПустогоВКадре<T>(type: string, payload: T): T {
  let out: unknown = payload;
  for (const rule of ПУСТОЕ_В_КАДРАХ[type] ?? []) out = dropPath(out, rule.path, rule.empties);
  return out as T;
}
