// A regional call whose sound the native engine carries never falls back inside its room: its
// session stops first, and once that stop is proven the store rejoins on a fresh regional grant.
import type { DropFacts, RoomHandlers } from '../../../store/voice';
import { STOP_UNCONFIRMED, UPDATE_FOR_RECOVERY } from './nativeTexts';
import type { NativeSessionHandle } from './sessionHandle';

/** Who the page leg was when the recovery began. */
export interface PageIdentity {
  room: string;
  participantSid: string;
  actor: string;
}

export interface RegionalRecoveryHooks {
  handlers(): RoomHandlers;
  closed(): boolean;
  /** The page leg now: connected, and in which room as whom; null when not connected. */
  pageNow(): { room: string; actor: string } | null;
  facts(terminal: number | null): DropFacts;
}

interface Recovery {
  page: PageIdentity | null;
  handle: NativeSessionHandle;
  stopped: Promise<boolean>;
  flight: Promise<void> | null;
  notified: boolean;
  terminal: number | null;
}

export class RegionalNativeRecovery {
  private recovery: Recovery | null = null;

  constructor(private readonly hooks: RegionalRecoveryHooks) {}

  running(): boolean {
    return this.recovery !== null;
  }

  /** The handle being retired by the recovery (its loss is not a loss of its own). */
  retires(handle: NativeSessionHandle): boolean {
    return this.recovery?.handle === handle;
  }

  /** Stops the session (once per handle) and tells the store the capture is retiring. */
  start(handle: NativeSessionHandle, page: PageIdentity | null): void {
    if (this.recovery?.handle === handle) return;
    // Without session commands the native side cannot prove the stop.
    const stopped = handle.сеансовыеКоманды ? handle.остановитьПодтверждённо() : handle.остановить().then(() => false);
    this.recovery = { page, handle, stopped, flight: null, notified: false, terminal: null };
    this.hooks.handlers().onCaptureRetiring(stopped);
  }

  /**
   * After the stop: a refusal when it stayed unproven, else a drop the store rejoins from. Without a
   * terminal reason the page leg must be back in the same room as the same person.
   */
  finish(terminal: number | null): Promise<void> {
    const recovery = this.recovery;
    if (!recovery) return Promise.resolve();
    recovery.terminal ??= terminal;
    recovery.flight ??= this.settle(recovery).catch((error: unknown) => console.warn('[voice] regional native recovery callback failed', error));
    return recovery.flight;
  }

  forget(): void {
    this.recovery = null;
  }

  private async settle(recovery: Recovery): Promise<void> {
    const confirmed = await recovery.stopped;
    if (this.hooks.closed() || this.recovery !== recovery || recovery.notified) return;
    const terminal = recovery.terminal;
    if (terminal === null) {
      const now = this.hooks.pageNow();
      if (!now || !recovery.page || now.room !== recovery.page.room || now.actor !== recovery.page.actor) return;
    }
    recovery.notified = true;
    const handlers = this.hooks.handlers();
    if (!confirmed) handlers.onRecoveryRefused(recovery.handle.сеансовыеКоманды ? STOP_UNCONFIRMED : UPDATE_FOR_RECOVERY, true);
    else handlers.onDropped(this.hooks.facts(terminal));
  }
}
