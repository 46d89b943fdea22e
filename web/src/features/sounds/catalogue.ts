// The interface sounds: their files, when they are fetched, the settings' event keys, and the kinds
// and gaps the limiters weigh them by.

export const SOUND_NAMES = [
  'ringIn', 'message', 'message2', 'message3',
  'muteOn', 'muteOff', 'joinCall', 'leaveCall', 'ringOut', 'deafenOn', 'deafenOff', 'pttOn', 'pttOff',
  'screenShareOn', 'screenShareOff', 'disconnected', 'reconnected', 'moved', 'streamStart', 'streamStop',
  'viewerJoin', 'viewerLeave', 'ringSoft', 'shareLive',
] as const;

export type SoundName = (typeof SOUND_NAMES)[number];

export const soundUrl = (name: SoundName): string => `/sfx/${name}.wav?v=3`;

/** Fetched with the sound context: what may sound before any call. */
export const FIRST_GROUP: readonly SoundName[] = ['ringIn', 'message', 'message2', 'message3'];
/** Fetched when the user enters a voice channel: every other sound. */
export const CALL_GROUP: readonly SoundName[] = SOUND_NAMES.filter((name) => !FIRST_GROUP.includes(name));

export const EVENT_SOUNDS = {
  'микрофон-выкл': 'muteOn',
  'микрофон-вкл': 'muteOff',
  'звук-выкл': 'deafenOn',
  'звук-вкл': 'deafenOff',
  'рация-вкл': 'pttOn',
  'рация-выкл': 'pttOff',
  вход: 'joinCall',
  выход: 'leaveCall',
  'показ-вкл': 'screenShareOn',
  'показ-выкл': 'screenShareOff',
  'чужой-показ-вкл': 'streamStart',
  'чужой-показ-выкл': 'streamStop',
  'зритель-пришёл': 'viewerJoin',
  'зритель-ушёл': 'viewerLeave',
  'связь-потеряна': 'disconnected',
  'связь-вернулась': 'reconnected',
  перенос: 'moved',
  'показ-идёт': 'shareLive',
} as const satisfies Record<string, SoundName>;

export type SoundEvent = keyof typeof EVENT_SOUNDS;

const SOUND_EVENTS = new Map<SoundName, SoundEvent>(Object.entries(EVENT_SOUNDS).map(([event, sound]) => [sound, event as SoundEvent]));

/** The settings' event that switches a sound, if any. */
export const eventOfSound = (sound: SoundName): SoundEvent | undefined => SOUND_EVENTS.get(sound);

export const isSoundEvent = (value: string): value is SoundEvent => Object.hasOwn(EVENT_SOUNDS, value);

export const KIND_PRIORITY = { 'сообщение': 1, 'зрители': 2, 'люди': 3, 'своё': 4, 'обрыв': 5, 'звонок': 6 } as const;
export type SoundKind = keyof typeof KIND_PRIORITY;
export const UNCAPPED_KINDS: ReadonlySet<SoundKind> = new Set(['своё', 'обрыв', 'звонок']);

/** Minimum gaps between accepted sounds of one event (вид), in ms. */
export const EVENT_GAP_MS: Readonly<Record<string, number>> = {
  вход: 1500,
  выход: 1500,
  'показ-начался': 2000,
  'показ-кончился': 2000,
  'зритель-пришёл': 2000,
  'зритель-ушёл': 2000,
  сообщение: 1500,
};
/** How long announcements of an event without a gap gather before they are read. */
export const DEFAULT_GATHER_MS = 400;

export type SoundCategory = 'сообщение' | 'сообщение-в-открытом' | 'звонок';
