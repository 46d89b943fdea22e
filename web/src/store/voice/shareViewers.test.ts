// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeLink } from '../core/fakeLinkForTests';
import { ME, setupRestStub } from '../core/restStubForTests';
import { useApp } from '../core/useApp';
import { freshVoice } from './freshVoiceForTests';
import { applyShareViewerFrame, replaceShareViewers, setShareViewer, setShareViewers, зрительПоказа, сверитьЗрителей } from './shareViewers';
import { useVoice } from './useVoice';

setupRestStub();

const BOB = 'u-bob';
const EVE = 'u-eve';
const ZED = 'u-zed';
const person = (id: string, sharing = false) => ({ id, name: id === ZED ? '' : id, muted: false, deafened: false, sharing, cam: false, srvMuted: false, srvDeafened: false });

let link: FakeLink;
const voice = () => useVoice.getState();
const syncs = () => link.sent.filter((frame) => frame.t === 'voice:viewers:sync').length;

beforeEach(() => {
  vi.useFakeTimers();
  link = freshVoice();
  useVoice.setState({ connected: true, channelId: 'v1', kind: 'channel' });
  useApp.setState({ voiceStates: { v1: [person(ME), person(BOB, true), person(EVE), person(ZED)] } });
});

afterEach(() => vi.useRealTimers());

describe('changes and snapshots', () => {
  it('a gap asks for a snapshot at most once a second, and only a full frame ends the wait', async () => {
    applyShareViewerFrame('v1', [{ sharer: BOB, gen: 'g1', viewers: [EVE] }], true);
    expect(voice().screenViewers).toEqual({ [BOB]: [EVE] });
    // An addition to a generation not known is a gap; while the snapshot is awaited changes are ignored.
    applyShareViewerFrame('v1', [{ sharer: BOB, gen: 'g2', add: [ME] }], false);
    applyShareViewerFrame('v1', [{ sharer: BOB, gen: 'g1', del: [EVE] }], false);
    expect(syncs()).toBe(1);
    expect(voice().screenViewers).toEqual({ [BOB]: [EVE] });
    applyShareViewerFrame('v1', [{ sharer: BOB, gen: 'g4', viewers: [ME, EVE] }], true);
    applyShareViewerFrame('v1', [{ sharer: BOB, gen: 'g4', del: [ME] }], false);
    expect(voice().screenViewers).toEqual({ [BOB]: [EVE] });
    // A second gap within the second waits for it.
    await vi.advanceTimersByTimeAsync(100);
    applyShareViewerFrame('v1', [{ sharer: BOB, gen: 'g9', add: [ME] }], false);
    expect(syncs()).toBe(1);
    await vi.advanceTimersByTimeAsync(900);
    expect(syncs()).toBe(2);
  });

  it('frames of another channel change nothing', () => {
    applyShareViewerFrame('v2', [{ sharer: BOB, gen: 'g1', viewers: [EVE] }], true);
    replaceShareViewers('v2', { [BOB]: [EVE] }, true);
    expect(voice().screenViewers).toEqual({});
  });

  it('a replacement takes a sharer only from a newer sequence; a new epoch forgets the sequences', () => {
    replaceShareViewers('v1', { [BOB]: [EVE] }, false, 5, 'e1');
    replaceShareViewers('v1', { [BOB]: [] }, false, 4, 'e1');
    expect(voice().screenViewers).toEqual({ [BOB]: [EVE] });
    replaceShareViewers('v1', { [BOB]: [ME] }, false, 1, 'e2');
    expect(voice().screenViewers).toEqual({ [BOB]: [ME] });
  });

  it('a full map empties the sharers it leaves out', () => {
    replaceShareViewers('v1', { [BOB]: [EVE], [ZED]: [ME] }, true, 1, 'e1');
    replaceShareViewers('v1', { [ZED]: [BOB] }, true, 2, 'e1');
    expect(voice().screenViewers).toEqual({ [BOB]: [], [ZED]: [BOB] });
  });

  it('a plain update keeps only sharers sharing now and members, without the sharer itself', () => {
    setShareViewers('v1', { [BOB]: [EVE, EVE, BOB, 'stranger'], [EVE]: [BOB] }, false);
    expect(voice().screenViewers).toEqual({ [BOB]: [EVE] });
  });
});

describe('single moves and the reconciliation', () => {
  it('a move before the first snapshot waits for the final reconciliation', () => {
    setShareViewer('v1', EVE, BOB);
    expect(voice().screenViewers).toEqual({});
    сверитьЗрителей([ME, BOB, EVE], [BOB], true);
    expect(voice().screenViewers).toEqual({ [BOB]: [EVE] });
    setShareViewer('v1', EVE, null);
    expect(voice().screenViewers).toEqual({ [BOB]: [] });
  });

  it('drops viewers and sharers no longer present', () => {
    applyShareViewerFrame('v1', [{ sharer: BOB, gen: 'g', viewers: [EVE, ZED] }], true);
    сверитьЗрителей([ME, BOB, EVE], [BOB], true);
    expect(voice().screenViewers).toEqual({ [BOB]: [EVE] });
    сверитьЗрителей([ME, EVE], [], true);
    expect(voice().screenViewers).toEqual({});
  });
});

describe('the own share', () => {
  it('a viewer comes only while sharing and with a known name; the list follows them', () => {
    зрительПоказа(EVE, true);
    expect(voice().зрители).toEqual([]);
    useVoice.setState({ screenSharing: true });
    зрительПоказа(ZED, true);
    зрительПоказа(EVE, true);
    expect(voice().зрители).toEqual([EVE]);
    setShareViewers('v1', { [ME]: [BOB] }, true);
    expect(voice().зрители).toEqual([BOB]);
    expect(voice().screenViewers[ME]).toEqual([BOB]);
    зрительПоказа(BOB, false);
    expect(voice().зрители).toEqual([]);
  });

  it('a change of channel starts the bookkeeping afresh', () => {
    setShareViewer('v1', EVE, BOB);
    useVoice.setState({ channelId: 'v2' });
    useApp.setState({ voiceStates: { v2: [person(ME), person(BOB, true), person(EVE)] } });
    сверитьЗрителей([ME, BOB, EVE], [BOB], true);
    expect(voice().screenViewers).toEqual({});
  });
});
