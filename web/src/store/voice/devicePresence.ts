// The devices of this computer, as the call follows them: a chosen microphone or output that is
// pulled out is replaced for the call (the choice stays stored), and one plugged back is taken again.
import { openSettings, showToast } from '../view';
import { sendClientReport } from './clientReport';
import { currentRoom } from './currentRoom';
import type { VoiceRoom } from './roomSeam';
import { readText } from './storedSettings';
import { setVoice, voice } from './voiceCell';
import { STORAGE_KEYS } from '../../shared/storageKeys';

export type DeviceVerdict = 'нечего' | 'пропало' | 'вернулось' | 'цело';
type Device = Pick<MediaDeviceInfo, 'deviceId' | 'kind'>;
type Flow = 'audioinput' | 'audiooutput';

const SETTLE_MS = 300;

const withIds = (list: readonly Device[]) => list.some((device) => device.deviceId !== '');

/** How a stored device of one kind fared between two listings (a listing without ids tells nothing). */
export function judgeDevice(id: string | null, flow: Flow, before: readonly Device[] | null, after: readonly Device[]): DeviceVerdict {
  if (!id || id === 'default' || id === 'communications' || !before || !withIds(before) || !withIds(after)) return 'нечего';
  const was = before.some((device) => device.kind === flow && device.deviceId === id);
  const is = after.some((device) => device.kind === flow && device.deviceId === id);
  if (was && !is) return 'пропало';
  if (!was && is) return 'вернулось';
  return 'цело';
}

const TEXTS: Record<Flow, { back: string; replaced: string; none: string; report: string; key: string; backKey: string }> = {
  audioinput: {
    back: 'Твой микрофон снова на месте — вернулись к нему.',
    replaced: 'Выбранный микрофон отключён — перешли на другой. Твой выбор сохранён: воткнёшь обратно — вернёмся сами.',
    none: 'Микрофон отключён, а другого в системе нет. Тебя сейчас не слышно.',
    report: 'mic-none',
    key: 'device-gone-in',
    backKey: 'device-back-вход',
  },
  audiooutput: {
    back: 'Твои наушники снова на месте — звук вернулся в них.',
    replaced: 'Выбранные наушники отключены — звук перешёл на другое устройство. Твой выбор сохранён.',
    none: 'Устройство вывода отключено, а другого в системе нет. Звук идти некуда.',
    report: 'output-failed',
    key: 'device-gone-out',
    backKey: 'device-back-выход',
  },
};
const STORED: Record<Flow, string> = { audioinput: STORAGE_KEYS.inputDevice, audiooutput: STORAGE_KEYS.outputDevice };

function tell(id: string, text: string, success: boolean): void {
  console.info(`[звук] ${text}`);
  showToast({
    вид: 'служебное',
    id,
    authorName: 'Звук',
    preview: text,
    ...(success ? { тон: 'успех' as const } : {}),
    действие: { label: 'Выбрать устройство', сделать: () => openSettings('devices') },
  });
}

function takeDevice(room: VoiceRoom, flow: Flow, deviceId: string): void {
  if (flow === 'audioinput') void room.setInputDevice(deviceId);
  else void room.setOutputDevice(deviceId);
}

function follow(flow: Flow, before: readonly Device[] | null, after: readonly Device[]): void {
  const stored = readText(STORED[flow]);
  const verdict = judgeDevice(stored, flow, before, after);
  const room = currentRoom();
  if (!voice().connected || !room || !stored) return;
  const texts = TEXTS[flow];
  if (verdict === 'вернулось') {
    takeDevice(room, flow, stored);
    tell(texts.backKey, texts.back, true);
    return;
  }
  if (verdict !== 'пропало') return;
  const left = after.filter((device) => device.kind === flow);
  const replacement = left.find((device) => device.deviceId === 'default') ?? left[0];
  if (replacement) {
    takeDevice(room, flow, replacement.deviceId);
    tell(texts.key, texts.replaced, false);
    return;
  }
  sendClientReport(texts.report);
  tell(texts.key, texts.none, false);
}

/** Lists the devices at start and 300 ms after each change; only the newest listing counts. */
export function followDevices(): () => void {
  const devices = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices;
  if (!devices?.enumerateDevices) return () => undefined;
  let known: Device[] | null = null;
  let listing = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const list = async () => {
    listing += 1;
    const mine = listing;
    let found: Device[];
    try {
      found = await devices.enumerateDevices();
    } catch {
      return;
    }
    if (mine !== listing) return;
    const before = known;
    known = found;
    setVoice({ camCount: found.filter((device) => device.kind === 'videoinput').length });
    if (before) for (const flow of ['audioinput', 'audiooutput'] as const) follow(flow, before, found);
  };
  const onChange = () => {
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      void list();
    }, SETTLE_MS);
  };
  void list();
  devices.addEventListener?.('devicechange', onChange);
  return () => {
    if (timer !== null) clearTimeout(timer);
    devices.removeEventListener?.('devicechange', onChange);
  };
}
