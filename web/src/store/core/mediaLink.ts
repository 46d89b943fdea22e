// What the voice-room, share and call frames, the DM call answers and the voice chat ask of the page's
// media side: the voice store's room and call actions, the sound cues, system notifications, the
// soundboard's frame intake and the entrance-sound acknowledgements. Each part registers itself when
// its module loads; until then the work that needs it is skipped.
import type { GatewayFrame } from '../../services/gateway/frame';
import type { VoiceCallSession } from '../../shared/wire/voice';

export type CallEnd = 'button' | 'device' | 'lost' | 'channel' | 'guild' | 'blocked' | 'full' | 'kick' | 'declined' | 'alone';
export type ShareViewers = Record<string, string[]>;

/** Options of entering a room; each caller sets the ones it needs. */
export interface CallEntryOptions {
  безВопроса?: boolean;
  безВида?: boolean;
  входРешён?: () => void;
}

export interface RoomVoice {
  /** The user's call as the voice store sees it now. */
  звонок(): { channelId: string | null; connected: boolean; kind: 'channel' | 'dm' | null; regionConnection: unknown; нагрузкаУзла: boolean };
  currentVoiceCallSession(): VoiceCallSession | null;
  /** Keeps what the voice store needs to carry the user's DM call on, while isCurrent holds. */
  rememberDmContinuation(frame: Record<string, unknown>, actor: string, isCurrent: () => boolean): void;
  join(channelId: string, name: string, kind: 'channel' | 'dm', unused: undefined, options: CallEntryOptions): void;
  leave(options: { by: CallEnd }): void;
  reannounce(): void;
  voiceKickApplies(channelId: string, session: unknown): boolean;
  voiceSourceRefusalApplies(channelId: string, session: unknown, kind: 'screen' | 'camera', publication: unknown): boolean;
  dropPrefetchedToken(channelId: string): void;
  /** A check that stays true while the same call in that channel lasts, or null outside one. */
  callCheck(channelId: string): (() => boolean) | null;
  applyShareViewerFrame(channelId: string, changes: unknown, snapshot: boolean): void;
  setShareViewer(channelId: string, viewer: string, sharer: string | null): void;
  replaceShareViewers(channelId: string, viewersBySharer: ShareViewers, snapshot: boolean, revision?: number, epoch?: string): void;
  setShareViewers(channelId: string, viewersBySharer: ShareViewers, snapshot: boolean): void;
  зрительПоказа(viewer: string, on: boolean): void;
  задатьНагрузкуУзла(heavy: boolean): void;
  сверитьЗрителей(presentIds: string[], sharingIds: string[], final?: boolean): void;
  stopCamera(): void;
  stopScreenShare(): void;
  /** Applies a route change of the call's media node; answers "declined" or another result. */
  applyVoiceRouteNotice(notice: unknown, isCurrent: () => boolean): Promise<string>;
}

export interface CallSounds {
  /** The user's own call: entered, left, moved by the server. */
  joinCall(): void;
  leaveCall(): void;
  moved(channelName: string): void;
  /** The user's own switches. */
  muteOn(): void;
  muteOff(): void;
  deafenOn(): void;
  deafenOff(): void;
  pttOn(): void;
  pttOff(): void;
  message(inOpenChannel: boolean): void;
  peerJoin(names: string[]): void;
  peerLeave(names: string[]): void;
  streamStart(name: string): void;
  streamStop(name: string): void;
  ringStart(): void;
  ringStop(): void;
}

export interface CallNotices {
  show(title: string, body: string, options: { tag: string; icon?: string | null; url?: string; onClick?: () => void; silent?: boolean; force?: boolean }): void;
  close(tag: string): void;
  flash(): void;
}

export type PanelIntake = (frame: GatewayFrame, receivedAt: number, isCurrent: () => boolean) => void;

interface MediaSide {
  голос: RoomVoice | null;
  звуки: CallSounds | null;
  уведомления: CallNotices | null;
  /** Loads the soundboard's frame module on first use. */
  panel: (() => Promise<PanelIntake>) | null;
  entrySound: ((channelId: string, requestId: string, custom: boolean) => void) | null;
}

const parts: MediaSide = { голос: null, звуки: null, уведомления: null, panel: null, entrySound: null };

/** Registers one part; the returned call unregisters it unless it was replaced meanwhile. */
export function connectMedia<K extends keyof MediaSide>(part: K, value: NonNullable<MediaSide[K]>): () => void {
  parts[part] = value;
  return () => {
    if (parts[part] === value) parts[part] = null;
  };
}

export const mediaSide = (): Readonly<MediaSide> => parts;
