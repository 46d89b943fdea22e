// The page's own gain control in a call: the capture goes without the browser's automatic gain
// while the processor's own gain works, and once it did not, the browser gets the work back for
// the rest of the call.
import { ownAgcWanted } from './processing/agcMemory';
import { trackSettings } from './processing/trackSettings';
import { browserGainSetting } from './micProfile';

export interface OwnGainProcessor {
  isAlive(): boolean;
  /** Absent on processors without gain control of their own. */
  ownAgcActive?(): boolean;
}

export interface OwnGainDeps {
  /** The installed processor, null with none or only the capture guard. */
  processor(): OwnGainProcessor | null;
  raw(): MediaStreamTrack | null;
  /** Some processing of the microphone is wanted. */
  processingWanted(): boolean;
  /** Applies the capture profile again (gain as `captureAgcWanted` says) and waits until the chain settled on it. */
  reapplyProfile(): Promise<void>;
  rebuild(): void;
}

/** The browser's gain runs on the capture: anything but a reported false. */
const browserGainOn = (raw: MediaStreamTrack): boolean => trackSettings(raw)?.autoGainControl !== false;

export class OwnGain {
  private своейАРУНеБыть = false;
  private переносБезУспеха = false;
  private checking: Promise<void> | null = null;
  private handedBack: MediaStreamTrack | null = null;

  constructor(private readonly deps: OwnGainDeps) {}

  /** The browser's gain is asked for unless own gain takes its place this call. */
  captureAgcWanted(): boolean {
    return browserGainSetting() && !(ownAgcWanted() && !this.своейАРУНеБыть && this.deps.processingWanted());
  }

  своюАРУПотеряли(reason: string): void {
    if (this.своейАРУНеБыть) return;
    this.своейАРУНеБыть = true;
    console.warn('[mic] §845 своя АРУ не встала — до конца звонка браузерная', reason);
  }

  /** After establishment and every rebuild; a check already running covers a request meanwhile. */
  своюАРУНаМесте(): Promise<void> {
    this.checking ??= this.check()
      .catch((error: unknown) => console.warn('[mic] проверка своей АРУ сорвалась:', error))
      .finally(() => (this.checking = null));
    return this.checking;
  }

  /** The processor's own gain no longer matches its capture: it is built again. */
  сверитьСвоюАРУ(): void {
    const processor = this.deps.processor();
    const raw = this.deps.raw();
    if (!raw || !processor?.isAlive() || !processor.ownAgcActive) return;
    if (processor.ownAgcActive() !== (ownAgcWanted() && !browserGainOn(raw))) this.deps.rebuild();
  }

  private async check(): Promise<void> {
    const raw = this.deps.raw();
    if (!raw || raw.readyState === 'ended') return;
    if (this.captureAgcWanted()) {
      // The browser's gain is the one wanted now (processing stopped, or own gain failed): a capture
      // still without it gets the profile again, once per capture.
      if (!browserGainOn(raw) && this.handedBack !== raw) {
        this.handedBack = raw;
        await this.deps.reapplyProfile();
      }
      return;
    }
    if (!ownAgcWanted()) return;
    const processor = this.deps.processor();
    if (processor?.isAlive() && processor.ownAgcActive) {
      if (processor.ownAgcActive()) return;
      if (browserGainOn(raw)) await this.своюАРУПеренести();
      else await this.fail('обработчик собрался без своей');
    } else if (!processor && !browserGainOn(raw)) {
      await this.fail('обработчика нет');
    }
  }

  /** The capture still carries the browser's gain: one recapture without it. */
  private async своюАРУПеренести(): Promise<void> {
    const raw = this.deps.raw();
    if (!raw || !browserGainOn(raw) || this.captureAgcWanted()) return;
    if (this.переносБезУспеха) return this.fail('перенос на захват без браузерной не удался');
    this.переносБезУспеха = true;
    try {
      await this.deps.reapplyProfile();
    } catch (error) {
      console.warn('[mic] захват без браузерной АРУ не получился:', error);
    }
    const after = this.deps.raw();
    if (this.deps.processor()?.ownAgcActive?.() !== true && after && browserGainOn(after)) await this.fail('браузер не выключил свою АРУ на захвате');
  }

  private async fail(reason: string): Promise<void> {
    this.своюАРУПотеряли(reason);
    await this.deps.reapplyProfile();
  }
}
