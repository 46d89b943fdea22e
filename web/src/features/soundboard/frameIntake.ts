// What the page does with the soundboard's gateway frames: a set's change reloads it, a play shows
// the actor's bubble and sounds here; entrance sounds play once per join, when the room shows them.
import type { GatewayFrame } from '../../services/gateway/frame';
import { soundFrameSchema } from '../../shared/vocabularies';
import type { PlayResult, SoundFrame } from './soundPlayer';
import { LATE_MS } from './soundPlayer';

export interface RoomSoundFrame extends SoundFrame {
  ch: string;
  u: string;
  n: string;
  e?: string;
  k?: 'join';
  j?: string;
  r?: string;
}

/** What the intake reads of the call and asks of the page. */
export interface IntakeWorld {
  play(frame: RoomSoundFrame, volume: number, receivedAt: number, valid: () => boolean): Promise<PlayResult>;
  myId(): string | null;
  /** Whether the user is in that channel's call now. */
  inChannel(channelId: string): boolean;
  deafened(): boolean;
  entranceSoundsOff(): boolean;
  /** The soundboard volume times the call's output volume. */
  volume(): number;
  /** The entrance sound the room's voice state shows for that person. */
  entranceOf(channelId: string, userId: string): string | undefined;
  nameOf(channelId: string, userId: string): string;
  /** The room proof of the user's own current join of that channel. */
  ownJoinProof(channelId: string): string | null;
  bubble(userId: string, sound: { n: string; e: string; мс: number }): void;
  joinCall(): void;
  peerJoin(names: string[]): void;
  forgetSet(guildId: string): void;
  now(): number;
}

const HANDLED_KEPT = 256;
const PARKED_MAX = 32;
const BUBBLE_MIN_MS = 1500;
const BUBBLE_MAX_MS = 5200;
const BUBBLE_DEFAULT_MS = 2000;

interface Parked {
  frame: RoomSoundFrame;
  receivedAt: number;
  current: () => boolean;
  timer: ReturnType<typeof setTimeout>;
}

export function createFrameIntake(world: IntakeWorld) {
  const handled: string[] = [];
  const handledSet = new Set<string>();
  let parked: Parked[] = [];

  const remember = (id: string) => {
    handledSet.add(id);
    handled.push(id);
    if (handled.length > HANDLED_KEPT) handledSet.delete(handled.shift() as string);
  };
  const mayHear = (channelId: string) => world.inChannel(channelId) && !world.deafened();

  function sound(frame: RoomSoundFrame, receivedAt: number, current: () => boolean): void {
    const entrance = frame.k === 'join';
    const valid = () => current() && mayHear(frame.ch) && !(entrance && world.entranceSoundsOff());
    if (!valid()) return;
    void world.play(frame, world.volume(), receivedAt, valid).then((result) => {
      if (!entrance || result !== 'не вышло' || !valid()) return;
      if (frame.u === world.myId()) world.joinCall();
      else world.peerJoin([world.nameOf(frame.ch, frame.u)]);
    });
  }

  function entrance(frame: RoomSoundFrame, receivedAt: number, current: () => boolean): void {
    const j = frame.j as string;
    if (frame.u === world.myId() && frame.r !== world.ownJoinProof(frame.ch)) return;
    if (world.now() - receivedAt >= LATE_MS || handledSet.has(j) || parked.some((item) => item.frame.j === j)) return;
    if (!mayHear(frame.ch) || world.entranceSoundsOff()) {
      remember(j);
      return;
    }
    if (world.entranceOf(frame.ch, frame.u) !== j) {
      if (parked.length >= PARKED_MAX) return;
      const timer = setTimeout(() => (parked = parked.filter((item) => item.timer !== timer)), Math.max(0, LATE_MS - (world.now() - receivedAt)));
      parked.push({ frame, receivedAt, current, timer });
      return;
    }
    remember(j);
    sound(frame, receivedAt, current);
  }

  function dropParked(): void {
    for (const item of parked) clearTimeout(item.timer);
    parked = [];
  }

  return {
    принятьКадрПанели(frame: GatewayFrame, receivedAt: number, current: () => boolean): void {
      if (frame.t === 'sounds:update') {
        const guildId = (frame.d as { guildId?: unknown } | null)?.guildId;
        if (typeof guildId === 'string' && guildId.length > 0 && guildId.length <= 32) world.forgetSet(guildId);
        return;
      }
      if (frame.t !== 'voice:sound') return;
      const checked = soundFrameSchema.safeParse(frame.d);
      if (!checked.success) return;
      const play = checked.data as RoomSoundFrame;
      if (play.k === 'join' && play.j !== undefined) {
        entrance(play, receivedAt, current);
        return;
      }
      const shownMs = Math.min(BUBBLE_MAX_MS, Math.max(BUBBLE_MIN_MS, play.l ?? BUBBLE_DEFAULT_MS));
      world.bubble(play.u, { n: play.n, e: play.e ?? '', мс: shownMs });
      sound(play, receivedAt, current);
    },
    /** The room's voice states changed: parked entrances now shown there play. */
    roomChanged(): void {
      const ready = parked.filter((item) => world.entranceOf(item.frame.ch, item.frame.u) === item.frame.j);
      if (ready.length === 0) return;
      parked = parked.filter((item) => !ready.includes(item));
      for (const item of ready) {
        clearTimeout(item.timer);
        if (!item.current() || world.now() - item.receivedAt >= LATE_MS) continue;
        remember(item.frame.j as string);
        sound(item.frame, item.receivedAt, item.current);
      }
    },
    dropParked,
  };
}
