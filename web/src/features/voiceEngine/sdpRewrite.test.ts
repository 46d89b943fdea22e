import { describe, expect, it } from 'vitest';
import { dropDuplicateMsids, markPausedRids } from './sdpRewrite';

const answer = (first: string, second: string) =>
  ['v=0', 'o=- 1 2 IN IP4 127.0.0.1', 's=-', 'm=audio 9 UDP/TLS/RTP/SAVPF 111', 'a=mid:0', `a=${first}`, 'a=msid:s1 t1', 'm=audio 9 UDP/TLS/RTP/SAVPF 111', 'a=mid:1', `a=${second}`, 'a=msid:s1 t1', ''].join('\r\n');

describe('one track in two sections of an answer', () => {
  it('keeps the msid in the sending section and cuts it from the inactive one', () => {
    const { sdp, cut } = dropDuplicateMsids(answer('inactive', 'sendonly'), null);
    expect(cut).toEqual(['s1 t1']);
    const sections = String(sdp).split('m=audio').slice(1);
    expect(sections[0]).not.toContain('a=msid');
    expect(sections[1]).toContain('a=msid:s1 t1');
    expect(String(sdp).endsWith('\r\n')).toBe(true);
  });

  it('among sending sections keeps the one whose mid carried the track before', () => {
    const previous = ['m=audio 9 UDP/TLS/RTP/SAVPF 111', 'a=mid:1', 'a=msid:s1 t1'].join('\r\n');
    const { sdp } = dropDuplicateMsids(answer('sendonly', 'sendonly'), previous);
    const sections = String(sdp).split('m=audio').slice(1);
    expect(sections[0]).not.toContain('a=msid');
    expect(sections[1]).toContain('a=msid:s1 t1');
  });

  it('leaves a description without duplicates as it came', () => {
    const once = ['m=audio 9 X 111', 'a=mid:0', 'a=msid:s1 t1'].join('\n');
    expect(dropDuplicateMsids(once, null)).toEqual({ sdp: once, cut: [] });
  });
});

describe('paused simulcast layers', () => {
  it('marks inactive rids paused and active ones not, per mid, and leaves unknown rids', () => {
    const sdp = ['m=video 9 X 96', 'a=mid:2', 'a=simulcast:recv q;~h;f;x', 'm=video 9 X 96', 'a=mid:3', 'a=simulcast:recv q;h'].join('\r\n');
    const rewritten = String(markPausedRids(sdp, new Map([['2', new Map([['q', true], ['h', true], ['f', false]])]])));
    expect(rewritten).toContain('a=simulcast:recv q;h;~f;x');
    expect(rewritten).toContain('a=mid:3\r\na=simulcast:recv q;h');
  });
});

describe('descriptions the rewriters cannot read', () => {
  const broken: unknown[] = [
    '',
    'garbage',
    'm=',
    'a=msid:',
    'm=audio\na=mid:\na=msid:\na=msid:\nm=audio\na=msid:',
    'm=video 9\na=mid:0\na=simulcast:recv',
    'm=video 9\na=mid:0\na=simulcast:recv ;;,,~',
    'm=video\r\na=simulcast:send a recv',
    '\u0000\r\n\r\nm=\r\na=mid:0\r\na=mid:1',
    'x'.repeat(100_000),
    null,
    undefined,
    42,
    { sdp: 'm=audio' },
  ];

  it.each(broken.map((sdp) => [sdp]))('%# never throws and gives text back as text', (sdp) => {
    const kept = dropDuplicateMsids(sdp, 'm=audio\na=mid:0\na=msid:');
    const paused = markPausedRids(sdp, new Map([['0', new Map([['', false]])]]));
    if (typeof sdp === 'string') {
      expect(typeof kept.sdp).toBe('string');
      expect(typeof paused).toBe('string');
    } else {
      expect(kept.sdp).toBe(sdp);
      expect(paused).toBe(sdp);
    }
  });
});
