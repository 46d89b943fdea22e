import { Track, type Room } from 'livekit-client';
import { describe, expect, it, vi } from 'vitest';
import { ShareStreams } from './shareReadouts';

vi.stubGlobal(
  'MediaStream',
  class {
    constructor(readonly tracks: MediaStreamTrack[]) {}
  },
);

type Leg = { identity: string; screen?: 'received' | 'announced' };
const track = (id: string) => ({ id, readyState: 'live' }) as MediaStreamTrack;

function leg({ identity, screen }: Leg) {
  const publication = screen ? { track: screen === 'received' ? { mediaStreamTrack: track(`${identity}:screen`) } : undefined } : undefined;
  return { identity, getTrackPublication: (source: Track.Source) => (source === Track.Source.ScreenShare ? publication : undefined) };
}

function room(local: Leg, remote: Leg[]): Room {
  return { localParticipant: leg(local), remoteParticipants: new Map(remote.map((other) => [other.identity, leg(other)])) } as unknown as Room;
}

describe("the user's own share in the call's records", () => {
  it.each([
    ['the page publishes it', room({ identity: 'me', screen: 'received' }, []), true, 'me:screen'],
    ['the own share leg publishes it and the page receives it', room({ identity: 'me' }, [{ identity: 'me~v', screen: 'received' }]), true, 'me~v:screen'],
    ['the own share leg publishes it, its picture not received yet', room({ identity: 'me' }, [{ identity: 'me~v', screen: 'announced' }]), true, null],
    ["someone else's share leg publishes", room({ identity: 'me' }, [{ identity: 'bob~v', screen: 'received' }]), false, null],
    ['nobody shares', room({ identity: 'me' }, [{ identity: 'me~a' }]), false, null],
  ])('%s', (_name, call, sharing, picture) => {
    const streams = new ShareStreams();
    const own = streams.own(call);
    expect(own.sharingScreen).toBe(sharing);
    expect((own.screen as unknown as { tracks: MediaStreamTrack[] } | null)?.tracks[0].id ?? null).toBe(picture);
    if (picture) expect(streams.own(call).screen).toBe(own.screen);
  });
});
