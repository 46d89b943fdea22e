// Which call controls a surface shows, whether each is live, dimmed with its reason or absent, its
// label and its on/off state, and which of them overflow into the menu when space runs short.
import { КОДЫ_ОТКАЗА } from '../../services/refusals/codeTable';
import { причинаПолнойКомнаты } from '../../services/refusals/mediaRefusalTexts';

export type ControlKey = 'mic' | 'deaf' | 'cam' | 'flip' | 'selfview' | 'bg' | 'screen' | 'soundboard' | 'settings' | 'leave';
export type Surface = 'panel' | 'bar' | 'stage' | 'overlay' | 'mobile' | 'mini';

export type Display = { вид: 'живая' } | { вид: 'погашена'; причина: string } | { вид: 'нет' };
export interface ControlsState {
  вкл?: boolean;
  выкл?: boolean;
  занят?: boolean;
}
export interface Control {
  ключ: ControlKey;
  показ: Display;
  состояние: ControlsState;
  подпись: string;
}

export interface ControlsWorld {
  listenOnly: boolean;
  listenOnlyПричина: 'микрофон' | 'сервер' | 'канал' | 'натив' | null;
  запретРепутации: { текст: string; чего: string } | null;
  noCam: boolean;
  camCount: number | null;
  camOn: boolean;
  camBusy: boolean;
  camFacing: 'user' | 'environment';
  фонПоддержан: boolean;
  фонВыбран: boolean;
  фонВключён: boolean;
  hideSelfView: boolean;
  экранУмеет: boolean;
  screenSharing: boolean;
  показОписание: string | null;
  resumeScreenShare: boolean;
  noStream: boolean;
  комнатаПолна: boolean;
  видЗвонка: 'channel' | 'dm' | null;
  selfMuted: boolean;
  selfDeafened: boolean;
  srvDeafened: boolean;
  noSoundboard: boolean;
  панельОткрыта: boolean;
}

export const SURFACE_CONTROLS: Record<Surface, readonly ControlKey[]> = {
  panel: ['mic', 'deaf'],
  bar: ['cam', 'bg', 'screen', 'soundboard', 'leave'],
  stage: ['mic', 'deaf', 'cam', 'selfview', 'bg', 'screen', 'soundboard', 'settings', 'leave'],
  overlay: ['mic', 'deaf', 'cam', 'selfview', 'bg', 'screen', 'soundboard', 'settings', 'leave'],
  mobile: ['mic', 'deaf', 'cam', 'flip', 'selfview', 'bg', 'screen', 'soundboard', 'settings', 'leave'],
  mini: ['mic', 'leave'],
};
export const OVERFLOW_ORDER: readonly ControlKey[] = ['soundboard', 'settings', 'bg', 'selfview', 'screen', 'flip', 'cam'];
export const DEFAULT_GROUPS: readonly (readonly ControlKey[])[] = [['mic', 'deaf'], ['cam', 'flip', 'selfview', 'bg', 'screen', 'soundboard', 'settings'], ['leave']];

export interface Layout {
  группы: ControlKey[][];
  вМеню: ControlKey[];
}
export const COMPACT_LAYOUT: Layout = { группы: [['mic', 'cam', 'bg'], ['screen', 'soundboard'], ['leave']], вМеню: ['deaf', 'selfview', 'flip', 'settings'] };
export const PROMOTABLE: readonly ControlKey[] = ['settings'];

const LIVE: Display = { вид: 'живая' };
const ABSENT: Display = { вид: 'нет' };
const dim = (причина: string): Display => ({ вид: 'погашена', причина });
const SOUNDS_FALLBACK = 'Звуки сейчас недоступны';
const refusal = (code: string): string => КОДЫ_ОТКАЗА.get(code) ?? SOUNDS_FALLBACK;

const banFor = (world: ControlsWorld, right: 'camera' | 'speak' | 'screenShare'): string | null =>
  world.запретРепутации?.чего === right ? world.запретРепутации.текст : null;

/** Listen-only for a reason the user cannot retry here (anything but the microphone). */
const heldOff = (world: ControlsWorld) => world.listenOnly && world.listenOnlyПричина !== 'микрофон';
const micOff = (world: ControlsWorld) => world.selfMuted || (world.listenOnly && world.listenOnlyПричина === 'микрофон');

/** Why the user is kept to listening, as the microphone and the status marks say it. */
export function listenOnlyText(world: Pick<ControlsWorld, 'listenOnlyПричина' | 'запретРепутации'>): string {
  if (world.listenOnlyПричина === 'сервер') return 'Вам отключили микрофон в этом звонке';
  if (world.listenOnlyПричина === 'натив') return 'Звук через приложение отвалился — микрофон возвращается браузеру';
  return (world.запретРепутации?.чего === 'speak' ? world.запретРепутации.текст : null) ?? 'В этом канале можно только слушать';
}

function visibility(key: ControlKey, world: ControlsWorld): Display {
  switch (key) {
    case 'mic':
      return heldOff(world) ? dim(listenOnlyText(world)) : LIVE;
    case 'cam':
      if (world.noCam) return dim(banFor(world, 'camera') ?? 'В этом канале включать камеру нельзя');
      return world.camCount === 0 ? dim('Камера не найдена — подключите её') : LIVE;
    case 'flip':
      return world.camOn && (world.camCount ?? 0) >= 2 ? LIVE : ABSENT;
    case 'bg':
      return world.фонПоддержан && world.фонВыбран && !world.noCam && world.camCount !== 0 && world.camOn ? LIVE : ABSENT;
    case 'selfview':
      return world.camOn ? LIVE : ABSENT;
    case 'screen':
      if (!world.экранУмеет && !world.screenSharing) return ABSENT;
      if (world.noStream) return dim(banFor(world, 'screenShare') ?? 'В этом канале показывать экран нельзя');
      return world.комнатаПолна && !world.screenSharing ? dim(причинаПолнойКомнаты()) : LIVE;
    case 'soundboard':
      if (world.видЗвонка === null) return ABSENT;
      if (world.selfDeafened || world.srvDeafened) return dim(refusal('soundboard-deafened'));
      if (world.listenOnly && world.listenOnlyПричина === 'сервер') return dim(refusal('soundboard-muted'));
      if (world.listenOnly && world.listenOnlyПричина !== 'микрофон' && world.listenOnlyПричина !== 'натив') return dim(banFor(world, 'speak') ?? refusal('no-speak'));
      return world.noSoundboard ? dim(refusal('no-soundboard')) : LIVE;
    default:
      return LIVE;
  }
}

function label(key: ControlKey, world: ControlsWorld): string {
  switch (key) {
    case 'mic':
      return micOff(world) ? 'Включить микрофон' : 'Выключить микрофон';
    case 'deaf':
      return world.selfDeafened ? 'Включить звук' : 'Выключить звук';
    case 'cam':
      return world.camBusy ? 'Секунду — камера поднимается' : world.camOn ? 'Выключить камеру' : 'Включить камеру';
    case 'flip':
      return world.camFacing === 'user' ? 'Переключить на основную камеру' : 'Переключить на фронтальную камеру';
    case 'bg':
      return world.фонВключён ? 'Выключить фон видео' : 'Включить фон видео';
    case 'selfview':
      return world.hideSelfView ? 'Показывать себя' : 'Не показывать себя';
    case 'screen':
      if (world.screenSharing) return world.показОписание ? `Остановить показ экрана · ${world.показОписание}` : 'Остановить показ экрана';
      return world.resumeScreenShare ? 'Продолжить показ экрана' : 'Показать экран';
    case 'soundboard':
      return 'Звуковая панель';
    case 'settings':
      return 'Настройки звука';
    case 'leave':
      return world.видЗвонка === 'dm' ? 'Завершить звонок' : 'Отключиться от голоса';
  }
}

function state(key: ControlKey, world: ControlsWorld): ControlsState {
  switch (key) {
    case 'mic':
      return { выкл: micOff(world) };
    case 'deaf':
      return { выкл: world.selfDeafened };
    case 'cam':
      return { вкл: world.camOn, занят: world.camBusy };
    case 'flip':
      return { занят: world.camBusy };
    case 'bg':
      return { вкл: world.фонВключён };
    case 'selfview':
      return { выкл: world.hideSelfView };
    case 'screen':
      return { вкл: world.screenSharing };
    case 'soundboard':
      return { вкл: world.панельОткрыта };
    default:
      return {};
  }
}

export function control(key: ControlKey, world: ControlsWorld): Control {
  const показ = visibility(key, world);
  return { ключ: key, показ, состояние: state(key, world), подпись: показ.вид === 'погашена' ? показ.причина : label(key, world) };
}

/** The surface's present controls in display order; with a limit, the overflow leaves in its order. */
export function controlsRow(surface: Surface, world: ControlsWorld, limit?: number): { row: Control[]; menu: Control[] } {
  const present = SURFACE_CONTROLS[surface].map((key) => control(key, world)).filter((item) => item.показ.вид !== 'нет');
  if (limit === undefined || present.length <= limit) return { row: present, menu: [] };
  const moved = new Set<ControlKey>();
  for (const key of OVERFLOW_ORDER) {
    if (present.length - moved.size <= limit) break;
    if (present.some((item) => item.ключ === key)) moved.add(key);
  }
  return { row: present.filter((item) => !moved.has(item.ключ)), menu: OVERFLOW_ORDER.filter((key) => moved.has(key)).map((key) => present.find((item) => item.ключ === key)!) };
}

/** The row cut into the default groups; controls not in the row and empty groups drop out. */
export function groupRow(row: readonly Control[]): Control[][] {
  const byKey = new Map(row.map((item) => [item.ключ, item]));
  return DEFAULT_GROUPS.map((group) => group.flatMap((key) => byKey.get(key) ?? [])).filter((group) => group.length > 0);
}

const NARROW_GAP = 16;
const SPARE_GAP = 32;

/** How many promotable controls the row holds after a measurement of the gap beside its groups. */
export function promotionStep(wanted: number, зазор: number, шаг: number, max = PROMOTABLE.length): number {
  const count = Math.min(max, Math.max(0, wanted));
  if (зазор < NARROW_GAP) return Math.max(0, count - 1);
  if (count < max && зазор - шаг / 2 >= SPARE_GAP) return count + 1;
  return count;
}

/** A layout with `count` promotable controls moved out of the menu, and the camera swapped out when it is not live. */
export function adjustLayout(layout: Layout, count: number, camLive: boolean): Layout {
  const groups = layout.группы.map((group) => [...group]);
  const menu = [...layout.вМеню];
  for (const key of PROMOTABLE.slice(0, count)) {
    const at = menu.indexOf(key);
    if (at < 0) continue;
    menu.splice(at, 1);
    const micGroup = groups.find((group) => group.includes('mic'));
    if (key === 'deaf' && micGroup) micGroup.splice(micGroup.indexOf('mic') + 1, 0, key);
    else [...groups].reverse().find((group) => !(group.length === 1 && group[0] === 'leave'))?.push(key);
  }
  const camGroup = groups.find((group) => group.includes('cam'));
  if (!camLive && camGroup) {
    camGroup[camGroup.indexOf('cam')] = 'deaf';
    const deafAt = menu.indexOf('deaf');
    if (deafAt >= 0) menu[deafAt] = 'cam';
    else menu.unshift('cam');
  }
  return { группы: groups, вМеню: menu };
}
