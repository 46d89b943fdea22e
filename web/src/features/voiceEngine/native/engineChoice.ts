// Which engine carries the next call's sound, and how the settings word that choice.
import { isDesktopShell } from '../../../services/bridge/nativeBridge';
import { verdictFor } from '../echo/echoPaths';
import { echoMode } from '../micProfile';
import { nativeVoiceCapabilities, nativeVoiceSupported, type NativeCapabilities } from './capabilities';
import { nativeDeclinedByService, nativeFailedThisSession } from './engineState';
import { nativeVoiceSwitchOn } from './switches';

export type VoiceEngine = { engine: 'native'; capabilities: NativeCapabilities } | { engine: 'page' };

/** The echo path needs no canceller: echo cancellation off, or the automatic mode with a clean verdict for the current pair. */
export function echoPathProvenClean(cleanVerdict: () => boolean = () => verdictFor() === 'clean'): boolean {
  const mode = echoMode();
  return mode === 'off' || (mode === 'auto' && cleanVerdict());
}

interface ChoiceFacts {
  switchOn: boolean;
  supported: boolean;
  failed: boolean;
  capabilities: NativeCapabilities | null;
  cleanPath: boolean;
}

async function choiceFacts(cleanVerdict?: () => boolean): Promise<ChoiceFacts> {
  const [supported, capabilities] = await Promise.all([nativeVoiceSupported().catch(() => false), nativeVoiceCapabilities().catch(() => null)]);
  return { switchOn: nativeVoiceSwitchOn(), supported, failed: nativeFailedThisSession(), capabilities, cleanPath: echoPathProvenClean(cleanVerdict) };
}

/** The native engine is able to carry a call on this page: everything but the echo path. */
const nativeCapable = (facts: ChoiceFacts): facts is ChoiceFacts & { capabilities: NativeCapabilities } =>
  facts.supported && facts.capabilities?.voice_safe_receive_levels_v1 === true;

export async function chooseVoiceEngine(cleanVerdict?: () => boolean): Promise<VoiceEngine> {
  if (!isDesktopShell() || !nativeVoiceSwitchOn()) return { engine: 'page' };
  const facts = await choiceFacts(cleanVerdict);
  if (!facts.switchOn || facts.failed || !nativeCapable(facts)) return { engine: 'page' };
  return facts.cleanPath || facts.capabilities.echo_watch ? { engine: 'native', capabilities: facts.capabilities } : { engine: 'page' };
}

export interface EngineStatus {
  value: 'выкл' | 'отказ' | 'вкл' | 'браузер';
  caption: string;
}

function statusOf(facts: ChoiceFacts & { declined: boolean }): EngineStatus {
  if (facts.declined) return { value: 'выкл', caption: 'звук через приложение выключен на сервере у всех — звонки идут через браузер' };
  if (!facts.switchOn) return { value: 'выкл', caption: 'выключено переключателем ниже — звонки идут через браузер' };
  if (facts.failed) return { value: 'отказ', caption: 'в этом сеансе приложение не смогло поднять звук — до перезапуска идём через браузер' };
  // The choice needs the capability whatever the echo path: without it every call runs in the page.
  if (!nativeCapable(facts)) return { value: 'браузер', caption: 'эта версия приложения не берёт звук звонка на себя — звонки идут через браузер' };
  if (facts.cleanPath) return { value: 'вкл', caption: 'звук в наушниках — следующий звонок пойдёт через приложение' };
  if (facts.capabilities.echo_watch) return { value: 'вкл', caption: 'звук в колонках, эхо от них приложение гасит само — следующий звонок пойдёт через приложение' };
  return { value: 'браузер', caption: 'звук в колонках, а гасить эхо от них эта версия приложения не умеет — звонки идут через браузер' };
}

/** The settings row of the engine; null outside the desktop shell. */
export async function nativeEngineStatus(cleanVerdict?: () => boolean): Promise<EngineStatus | null> {
  if (!isDesktopShell()) return null;
  return statusOf({ ...(await choiceFacts(cleanVerdict)), declined: nativeDeclinedByService() });
}
