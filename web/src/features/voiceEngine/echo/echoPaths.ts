// Which physical input and output a pair of device choices means, whether that pair needs the
// browser's echo cancellation, and the call's output as it was when the call began.
import { echoMode } from './echoMode';
import { echoRefusedByStorage, savePath, storedVerdict, type EchoVerdict } from './echoStore';
import { settings } from '../engineSettings';

type Kind = 'audioinput' | 'audiooutput';
const ALIASES = ['default', 'communications'] as const;
type Alias = (typeof ALIASES)[number];

export interface DeviceEntry {
  deviceId: string;
  kind: string;
  label: string;
  groupId: string;
}

export interface CaptureSettings {
  deviceId?: string;
  groupId?: string;
}

const isAlias = (id: string): id is Alias => (ALIASES as readonly string[]).includes(id);
const sideOf = (id: string | null | undefined) => (id ? id : 'default');

// Per kind and alias: the physical device behind it and the alias's group.
const aliases = new Map<string, { physical: string | null; groupId: string }>();
const call = { output: null as string | null, moved: false, unknownPair: false };


export function physicalBehind(devices: DeviceEntry[], kind: Kind, aliasId: string): string | null {
  const alias = devices.find((d) => d.kind === kind && d.deviceId === aliasId);
  if (!alias) return null;
  const real = devices.filter((d) => d.kind === kind && d.deviceId && !isAlias(d.deviceId));
  const matching = real.filter((d) => d.label && (d.label === alias.label || alias.label.endsWith(` - ${d.label}`)));
  const longest = Math.max(0, ...matching.map((d) => d.label.length));
  const candidates = matching.filter((d) => d.label.length === longest);
  if (candidates.length === 1) return candidates[0].deviceId;
  const grouped = (candidates.length > 0 ? candidates : real).filter((d) => alias.groupId && d.groupId === alias.groupId);
  return grouped.length === 1 ? grouped[0].deviceId : null;
}

export function rememberDefaults(devices: DeviceEntry[]): void {
  aliases.clear();
  if (!devices.some((d) => d.deviceId && d.label)) return;
  for (const kind of ['audioinput', 'audiooutput'] as const) {
    for (const alias of ALIASES) {
      const entry = devices.find((d) => d.kind === kind && d.deviceId === alias);
      if (entry) aliases.set(`${kind}:${alias}`, { physical: physicalBehind(devices, kind, alias), groupId: entry.groupId });
    }
  }
}

export async function refreshDefaults(isCurrent: () => boolean = () => true): Promise<void> {
  try {
    const devices = await navigator.mediaDevices.enumerateDevices();
    if (isCurrent()) rememberDefaults(devices);
  } catch {
    if (isCurrent()) aliases.clear();
  }
}

const knownAlias = (id: string, kind: Kind) => aliases.get(`${kind}:${id}`)?.physical ?? null;

/** The physical id behind an alias, the alias itself when unknown, or the id. */
export function physicalDevice(id: string | null | undefined, kind: Kind): string {
  const side = sideOf(id);
  return isAlias(side) ? (knownAlias(side, kind) ?? side) : side;
}

const resolvable = (id: string | null | undefined, kind: Kind) => !isAlias(sideOf(id)) || knownAlias(sideOf(id), kind) !== null;

export const devicePairKey = (input: string | null | undefined, output: string | null | undefined): string =>
  `${physicalDevice(input, 'audioinput')}→${physicalDevice(output, 'audiooutput')}`;

const rawPairKey = (input: string | null | undefined, output: string | null | undefined) => `${sideOf(input)}→${sideOf(output)}`;

export const currentPair = (): [string, string] => [settings.inputDevice ?? '', settings.outputDevice ?? ''];

export const currentPairKeyed = (): boolean => {
  const [input, output] = currentPair();
  return resolvable(input, 'audioinput') && resolvable(output, 'audiooutput');
};

export const currentPathKey = (): string => devicePairKey(...currentPair());

export function verdictFor(key?: string, now = Date.now()): EchoVerdict | null {
  if (key !== undefined) return storedVerdict(key, now);
  const verdict = storedVerdict(currentPathKey(), now);
  if (verdict !== null) return verdict;
  return storedVerdict(rawPairKey(...currentPair()), now) === 'echo' ? 'echo' : null;
}

/** The capture's physical microphone: a real id as is, an alias only when its group matches the remembered one. */
export function physicalCaptureDevice(settings: CaptureSettings): string | null {
  const id = settings.deviceId;
  if (!id) return null;
  if (!isAlias(id)) return id;
  const known = aliases.get(`audioinput:${id}`);
  return known?.physical && settings.groupId && settings.groupId === known.groupId ? known.physical : null;
}

export const captureMatchesInput = (settings: CaptureSettings, input: string | null | undefined): boolean => {
  const device = physicalCaptureDevice(settings);
  return device !== null && device === physicalDevice(input, 'audioinput');
};

export function verdictForCapture(settings: CaptureSettings, output: string | null | undefined, now = Date.now()): EchoVerdict | null {
  if (output === null || output === undefined) return null;
  const device = physicalCaptureDevice(settings);
  if (device === null || !resolvable(output, 'audiooutput')) return null;
  return verdictFor(devicePairKey(device, output), now);
}

export function outputLikelyASpeaker(): boolean {
  const nav = globalThis.navigator as (Navigator & { userAgentData?: { mobile?: boolean } }) | undefined;
  if (!nav) return false;
  const agent = nav.userAgent ?? '';
  if (/Android|iPhone|iPad|iPod|IEMobile|Opera Mini/i.test(agent)) return true;
  if (/Macintosh/.test(agent) && (nav.maxTouchPoints ?? 0) > 1) return true;
  return nav.userAgentData?.mobile === true;
}

export function autoEchoCancellation(verdict: EchoVerdict | null, moved = outputMoved(), keyed = currentPairKeyed()): boolean {
  if (verdict === 'echo') return true;
  if (verdict === 'clean') return false;
  return !keyed || call.unknownPair || outputLikelyASpeaker() || moved;
}

export const echoCancellationWanted = (): boolean => (echoMode() === 'auto' ? autoEchoCancellation(verdictFor()) : echoMode() === 'on');

export function echoCancellationWantedForCapture(settings: CaptureSettings, output: string | null | undefined): boolean {
  if (echoMode() !== 'auto') return echoMode() === 'on';
  const keyed = output !== null && output !== undefined && physicalCaptureDevice(settings) !== null && resolvable(output, 'audiooutput');
  return autoEchoCancellation(verdictForCapture(settings, output), outputMoved(), keyed);
}

export const echoPathProvenClean = (): boolean => (echoMode() === 'auto' ? verdictFor() === 'clean' : echoMode() === 'off');

export function needsMeasurement(key = currentPathKey(), now = Date.now()): boolean {
  if (echoMode() !== 'auto' || echoRefusedByStorage(key)) return false;
  const verdict = storedVerdict(key, now);
  return verdict === null || verdict === 'uncertain';
}

/** Marks the capture's pair "echo"; false (and every later automatic decision asks for cancellation) when it cannot be keyed. */
export function rememberEchoHeard(settings: CaptureSettings, output: string | null | undefined): boolean {
  const device = physicalCaptureDevice(settings);
  if (device === null || output === null || output === undefined || !resolvable(output, 'audiooutput')) {
    call.unknownPair = true;
    return false;
  }
  savePath(devicePairKey(device, output), 'echo');
  return true;
}

export function rememberEchoHeardOnCurrentPair(): boolean {
  const [input, output] = currentPair();
  if (!currentPairKeyed()) {
    savePath(rawPairKey(input, output), 'echo');
    call.unknownPair = true;
    return false;
  }
  savePath(devicePairKey(input, output), 'echo');
  return true;
}

export function beginCallOutput(): void {
  if (call.output === null) call.output = physicalDevice(currentPair()[1], 'audiooutput');
}

export function endCallOutput(): void {
  call.output = null;
  call.moved = false;
  call.unknownPair = false;
}

export const outputKnown = (): boolean => !isAlias(sideOf(currentPair()[1]));

export function markOutputMoved(): void {
  call.moved = true;
}

export function outputMoved(): boolean {
  if (call.output === null) return false;
  if (call.moved) return true;
  const current = physicalDevice(currentPair()[1], 'audiooutput');
  if (isAlias(call.output) && isAlias(current)) return false;
  return current !== call.output;
}
