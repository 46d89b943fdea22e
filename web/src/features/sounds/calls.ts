// What the page's events sound like, and the words that go with them.
import { CALL_GROUP, EVENT_SOUNDS, type SoundEvent, type SoundName } from './catalogue';
import { joinNames } from './announcer';
import { play } from './player';
import { preloadSounds } from './soundContext';
import { categoryEnabled } from './switches';

const own = (sound: SoundName) => () => play(sound, false, { род: 'своё' });

function people(sound: SoundName, вид: string, words: (names: string) => string, tail: (count: number) => string) {
  return (names: readonly string[]) =>
    play(sound, false, { род: 'люди', вид, слова: names.length > 0 ? words(joinNames(names)) : undefined, хвост: tail, сколько: Math.max(1, names.length) });
}

const MESSAGE_FAMILY: readonly SoundName[] = ['message', 'message2', 'message3'];

export const joinCall = own('joinCall');
export const leaveCall = own('leaveCall');
export const muteOn = own('muteOn');
export const muteOff = own('muteOff');
export const deafenOn = own('deafenOn');
export const deafenOff = own('deafenOff');
export const pttOn = own('pttOn');
export const pttOff = own('pttOff');
export const screenShareOn = own('screenShareOn');
export const screenShareOff = own('screenShareOff');

export const peerJoin = people('joinCall', 'вход', (names) => `${names} — в канале`, (n) => `Ещё вошли в канал: ${n}`);
export const peerLeave = people('leaveCall', 'выход', (names) => `${names} — вышли из канала`, (n) => `Ещё вышли из канала: ${n}`);

export const streamStart = (name: string) =>
  play('streamStart', false, { род: 'люди', вид: 'показ-начался', слова: `${name} начинает демонстрацию экрана`, хвост: (n) => `Ещё начали демонстрацию: ${n}` });
export const streamStop = (name: string) =>
  play('streamStop', false, { род: 'люди', вид: 'показ-кончился', слова: `${name} завершает демонстрацию экрана`, хвост: (n) => `Ещё завершили демонстрацию: ${n}` });
export const viewerJoin = (name: string) =>
  play('viewerJoin', false, { род: 'зрители', вид: 'зритель-пришёл', слова: `${name} смотрит вашу демонстрацию`, хвост: (n) => `Ещё смотрят вашу демонстрацию: ${n}` });
export const viewerLeave = (name: string) =>
  play('viewerLeave', false, { род: 'зрители', вид: 'зритель-ушёл', слова: `${name} больше не смотрит вашу демонстрацию`, хвост: (n) => `Ещё перестали смотреть: ${n}` });

export const disconnected = () => play('disconnected', false, { род: 'обрыв', слова: 'Связь с голосом потеряна, переподключаемся' });
export const reconnected = () => play('reconnected', false, { род: 'обрыв', слова: 'Связь с голосом восстановлена' });
export const moved = (channelName: string) =>
  play('moved', false, { род: 'обрыв', слова: channelName.trim() === '' ? 'Вас перенесли в другой канал' : `Вас перенесли в «${channelName}»` });
export const shareLive = () => play('shareLive', false, { род: 'своё', слова: 'Демонстрация всего экрана продолжается' });

export function message(inOpenChannel: boolean): void {
  if (!categoryEnabled(inOpenChannel ? 'сообщение-в-открытом' : 'сообщение')) return;
  const sound = MESSAGE_FAMILY[Math.floor(Math.random() * MESSAGE_FAMILY.length)]!;
  play(sound, false, { род: 'сообщение', вид: 'сообщение', семья: 'message' });
}

/** Plays an event's sound as the settings preview it: past every switch and limit. */
export const previewEvent = (event: SoundEvent) => play(EVENT_SOUNDS[event], true);

export const preloadCallSounds = () => preloadSounds(CALL_GROUP);
