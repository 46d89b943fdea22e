import { Track, VideoQuality } from 'livekit-client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ScreenViewing, type ScreenInbound } from './screenViewing';

interface FakePublication {
  source: Track.Source;
  track: { mediaStreamTrack: { id: string } } | null;
  isMuted: boolean;
  isDesired: boolean;
  isEnabled: boolean;
  setEnabled: ReturnType<typeof vi.fn>;
  setSubscribed: ReturnType<typeof vi.fn>;
  setVideoQuality: ReturnType<typeof vi.fn>;
}

function publication(trackId: string | null): FakePublication {
  const entry: FakePublication = {
    source: Track.Source.ScreenShare,
    track: trackId ? { mediaStreamTrack: { id: trackId } } : null,
    isMuted: false,
    isDesired: true,
    isEnabled: true,
    setEnabled: vi.fn((enabled: boolean) => void (entry.isEnabled = enabled)),
    setSubscribed: vi.fn(),
    setVideoQuality: vi.fn(),
  };
  return entry;
}

function rig(sharers: Record<string, string | null>) {
  const participants = new Map(
    Object.entries(sharers).map(([identity, trackId]) => {
      const screen = publication(trackId);
      const participant = { identity, trackPublications: new Map([['s', screen]]), getTrackPublication: (source: Track.Source) => (source === Track.Source.ScreenShare ? screen : undefined) };
      return [identity, participant] as const;
    }),
  );
  const publishData = vi.fn(() => Promise.resolve());
  const room = { remoteParticipants: participants, localParticipant: { identity: 'me', permissions: undefined, publishData } };
  let reconnecting = false;
  const viewing = new ScreenViewing({ room: room as never, blocked: () => false, reconnecting: () => reconnecting, emit: vi.fn() });
  const screenOf = (identity: string) => participants.get(identity)?.getTrackPublication(Track.Source.ScreenShare) as FakePublication;
  return { viewing, participants, publishData, screenOf, setReconnecting: (value: boolean) => void (reconnecting = value) };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('viewing remote shares', () => {
  it('focusing one sharer disables the others; focusing none enables all again', () => {
    const { viewing, screenOf } = rig({ anna: 't1', boris: 't2', 'vera~v': 't3' });
    viewing.setScreenActive('boris');
    expect(['anna', 'boris', 'vera~v'].map((identity) => screenOf(identity).isEnabled)).toEqual([false, true, false]);
    viewing.setScreenActive('vera');
    expect(screenOf('vera~v').isEnabled).toBe(true);
    viewing.setScreenActive(null);
    expect(['anna', 'boris', 'vera~v'].map((identity) => screenOf(identity).isEnabled)).toEqual([true, true, true]);
    viewing.setScreenPaused(true);
    expect(screenOf('anna').isEnabled).toBe(false);
  });

  it('hears every share sound until a focus is set, none for a null focus', () => {
    const { viewing } = rig({});
    expect(viewing.слышенПоказ('anna~v')).toBe(true);
    viewing.setScreenAudioFocus(null);
    expect(viewing.слышенПоказ('anna')).toBe(false);
    viewing.setScreenAudioFocus('anna');
    expect([viewing.слышенПоказ('anna~v'), viewing.слышенПоказ('boris')]).toEqual([true, false]);
  });

  it('drops every share to LOW under node load, else follows the choice', () => {
    const { viewing, screenOf } = rig({ anna: 't1' });
    viewing.setScreenQuality('anna', 'max');
    expect(screenOf('anna').setVideoQuality).toHaveBeenLastCalledWith(VideoQuality.HIGH);
    viewing.задатьНагрузкуУзла(true);
    expect(screenOf('anna').setVideoQuality).toHaveBeenLastCalledWith(VideoQuality.LOW);
    viewing.задатьНагрузкуУзла(false);
    viewing.setScreenQuality('anna', 'low');
    expect(screenOf('anna').setVideoQuality).toHaveBeenLastCalledWith(VideoQuality.LOW);
  });

  it('refuses a picture missing for 10 s, but restarts the wait after a reconnection', () => {
    const { viewing, participants, screenOf, setReconnecting } = rig({ anna: null });
    const anna = participants.get('anna') as never;
    viewing.applyScreenPaused(screenOf('anna') as never, anna);
    setReconnecting(true);
    vi.advanceTimersByTime(10_000);
    expect(viewing.показСтоит.has('anna')).toBe(false);
    setReconnecting(false);
    vi.advanceTimersByTime(9_999);
    expect(viewing.shareRefusalOf('anna')).toBeNull();
    vi.advanceTimersByTime(1);
    expect(viewing.показСтоит.has('anna')).toBe(true);
    expect(viewing.shareRefusalOf('anna')).toBe('Картинка демонстрации не пришла вовремя. Переподключите показ.');
  });
});

describe('the picture watch', () => {
  const inbound = (frames: number, bytes: number, codec = 'H264'): Map<string, ScreenInbound> => new Map([['t1', { trackId: 't1', frames, bytes, packets: bytes / 1000, lost: 0, codec, frozenS: 0, decodeS: 0, arrived: frames }]]);

  it('puts a share whose bytes grow without decoded frames for two polls in the stuck set and asks once for VP8', () => {
    const { viewing, publishData } = rig({ anna: 't1' });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    expect(viewing.guardShare(inbound(10, 100_000), 0)).toBe(false);
    expect(viewing.guardShare(inbound(10, 200_000), 2000)).toBe(false);
    expect(viewing.guardShare(inbound(10, 300_000), 4000)).toBe(true);
    expect(viewing.показСтоит.has('anna')).toBe(true);
    viewing.guardShare(inbound(10, 400_000), 6000);
    const asks = publishData.mock.calls.filter((call) => (call as unknown[])[1] && ((call as unknown[])[1] as { topic: string }).topic === 'shareKey');
    expect(asks).toHaveLength(1);
    expect(new TextDecoder().decode((asks[0] as unknown[])[0] as Uint8Array)).toBe('vp8');
    expect(viewing.guardShare(inbound(11, 500_000), 8000)).toBe(true);
    expect(viewing.показСтоит.has('anna')).toBe(false);
  });

  it('asks nothing of a VP8 share that stalls', () => {
    const { viewing, publishData } = rig({ anna: 't1' });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    for (let poll = 0; poll < 4; poll += 1) viewing.guardShare(inbound(10, 100_000 * (poll + 1), 'VP8'), poll * 2000);
    expect(viewing.показСтоит.has('anna')).toBe(true);
    expect(publishData).not.toHaveBeenCalled();
  });
});

describe('the verdict on received pictures', () => {
  it('names the network for a share that freezes with loss, and changes only when the signature does', () => {
    const { viewing } = rig({ anna: 't1' });
    const sample = (frames: number, packets: number, lost: number, frozenS: number) =>
      new Map([['t1', { trackId: 't1', frames, bytes: packets * 1000, packets, lost, codec: 'VP8', frozenS, decodeS: frames * 0.002, arrived: frames }]]);
    expect(viewing.ratePictures(sample(0, 0, 0, 0), 0, false)).toBe(false);
    expect(viewing.ratePictures(sample(40, 900, 100, 0.8), 2000, false)).toBe(true);
    expect(viewing.видеоПриём?.вид).toBe('сеть');
    expect(viewing.видеоПриём?.слова).toBe('anna: картинка замирает (40 % времени): до вас не доезжает 10,0 % пакетов — это сеть.');
    expect(viewing.ratePictures(sample(80, 1800, 200, 1.6), 4000, false)).toBe(false);
  });
});
