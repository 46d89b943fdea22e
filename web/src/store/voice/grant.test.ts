// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { VOICE_GRANT_UNAVAILABLE_TEXT } from '../../services/refusals/mediaRefusalTexts';
import { ME, rest, setupRestStub } from '../core/restStubForTests';
import { applyVoiceRouteNotice, callSessionOf, voiceKickApplies, voiceSourceRefusalApplies, type RouteCall } from './callSession';
import { grantBody, requestGrant, type Grant } from './grant';
import { AUDIO_LEG_FAULTY, AUDIO_LEG_MOVED, AUDIO_LEG_UNREACHED, fetchAudioLegToken, fetchScreenLegToken } from './legTokens';
import { CONNECTION, PROOF, ROOM, URL_MSK, pageClaims, regionalGrant, token } from './grantsForTests';
import { readPageGrant } from './roomToken';

setupRestStub();

const SID = 'PA_page1';
const regional = regionalGrant;

const ask = (kind: 'channel' | 'dm' = 'channel') => requestGrant('v1', kind, new AbortController().signal);
const refusalOf = (promise: Promise<unknown>) => promise.then(() => null, (error: Error & { retryable?: boolean }) => [error.message, error.retryable ?? null]);

describe('the grant reply', () => {
  it('a regional grant gives its connection and the page leg read from its token', async () => {
    rest.answer = () => ({ status: 200, body: regional({ dtx: true, gatePass: 0, canStream: false }) });
    const grant = await ask();
    expect(grant).toMatchObject({ connection: CONNECTION, pageGrant: { room: ROOM, actor: ME, proof: PROOF }, dtx: true, gatePass: 0, noStream: true, noCam: false });
  });

  it.each([
    ['an empty url', { url: '', token: 'a.b.c' }],
    ['a body that is no object', ['wss://room.example/', 'a.b.c']],
    ['no token', { url: 'wss://room.example/' }],
    ['an audio token that is no text', { url: 'wss://room.example/', token: 'a.b.c', audioToken: 5 }],
    ['an audio token beside a connection', regional({ audioToken: 'x.y.z' })],
    ['a 20-digit revision', regional({ connection: { ...CONNECTION, revision: '12345678901234567890' } })],
    ['an audio token after the page without the native engine', regional({ nativeAudioAfterPage: true })],
    ['nativeAudioAfterPage other than true', { url: 'wss://room.example/', token: 'a.b.c', nativeAudioAfterPage: false }],
    ['an address outside the region', regional({ url: 'wss://media-fi-1.quoval.ru/' })],
    ['a token of another room', regional({ token: token(pageClaims({ video: { room: `vr_${'b'.repeat(32)}`, roomJoin: true, canUpdateOwnMetadata: false } })) })],
    ['a token of another person', regional({ token: token(pageClaims({ sub: '76561198000000002' })) })],
    ['a page token whose subject is an audio leg', regional({ token: token(pageClaims({ sub: `${ME}~a` })) })],
  ])('%s ends in the unavailable text, not retried', async (_case, body) => {
    rest.answer = () => ({ status: 200, body });
    expect(await refusalOf(ask())).toEqual([VOICE_GRANT_UNAVAILABLE_TEXT, false]);
  });

  it.each([
    [429, true],
    [503, true],
    [403, false],
  ])('a refusal %i is retryable: %s', async (status, retryable) => {
    rest.answer = () => ({ status, body: { error: 'x' } });
    expect((await refusalOf(ask()))?.[1]).toBe(retryable);
  });

  it('the body names the build the page came from', () => {
    const version = (JSON.parse(readFileSync(resolve(__dirname, '../../../package.json'), 'utf8')) as { version: string }).version;
    const id = readFileSync(resolve(__dirname, '../../../public/build-id.txt'), 'utf8').trim();
    expect(grantBody()).toMatchObject({ build: `${version}+${id}`, shell: 'web', regionalVoiceProtocol: 10, legs: true });
    expect(grantBody({ native: { sfuHosts: ['h'] } })).toMatchObject({ nativeVoice: true, nativeAudioAfterPage: true, nativeSfuHosts: ['h'] });
  });
});

describe('the region preflight', () => {
  const PURPOSE = { nonce: '9b2c1c4e-3f7a-4a51-b2a0-6c1d2e3f4a5b', issuedAt: 1700000000000, mac: 'c'.repeat(64) };
  const probe = (region: string, host: string) => ({ region, url: `https://${host}/_quorin/latency` });
  const heads = () => rest.fetches.filter((fetch) => fetch.method === 'HEAD').map((fetch) => fetch.url);

  it('measures both regions three times each, keeps only counting samples and asks again with them', async () => {
    let posts = 0;
    rest.answer = (url) => {
      if (url.includes('media-msk')) return { status: 200, headers: { 'content-length': '0', 'cache-control': 'no-store, max-age=0' } };
      if (url.includes('media-fi')) return { status: 200, headers: { 'content-length': '0', 'cache-control': 'private' } };
      posts += 1;
      return posts === 1
        ? { status: 202, body: { kind: 'voice-region-probe-required', probes: [probe('msk', 'media-msk-1.quoval.ru'), probe('fi', 'media-fi-1.quoval.ru')], purpose: PURPOSE } }
        : { status: 200, body: { url: 'wss://room.example/', token: 'a.b.c' } };
    };
    expect((await ask()).url).toBe('wss://room.example/');
    expect(heads()).toHaveLength(6);
    const second = rest.fetches.filter((fetch) => fetch.method === 'POST')[1].body as Record<string, unknown>;
    expect(second.regionProbePurpose).toEqual(PURPOSE);
    const measured = second.regionMeasurements as { region: string; samplesMs: number[] }[];
    expect(measured.map((entry) => [entry.region, entry.samplesMs.length])).toEqual([
      ['msk', 3],
      ['fi', 0],
    ]);
  });

  it('a join abandoned while probing ends as cancelled, without asking again', async () => {
    const abort = new AbortController();
    rest.answer = (url) => {
      if (url.includes('quoval.ru/_quorin')) {
        abort.abort();
        return { status: 200, headers: { 'content-length': '0', 'cache-control': 'no-store' } };
      }
      return { status: 202, body: { kind: 'voice-region-probe-required', probes: [probe('msk', 'media-msk-1.quoval.ru'), probe('fi', 'media-fi-1.quoval.ru')], purpose: PURPOSE } };
    };
    const error = (await requestGrant('v1', 'channel', abort.signal).catch((reason: unknown) => reason)) as DOMException;
    expect([error.name, error.message]).toEqual(['AbortError', 'Voice region probe cancelled']);
    expect(rest.fetches.filter((fetch) => fetch.method === 'POST')).toHaveLength(1);
  });

  it.each([
    ['a catalog naming msk twice', { probes: [probe('msk', 'media-msk-1.quoval.ru'), probe('msk', 'media-msk-2.quoval.ru')], purpose: PURPOSE }, 'invalid-voice-region-catalog'],
    ['a probe of a foreign host', { probes: [probe('msk', 'evil.example'), probe('fi', 'media-fi-1.quoval.ru')], purpose: PURPOSE }, 'invalid-voice-region-probe'],
    ['a probe with a query', { probes: [{ region: 'msk', url: 'https://media-msk-1.quoval.ru/_quorin/latency?x=1' }, probe('fi', 'media-fi-1.quoval.ru')], purpose: PURPOSE }, 'invalid-voice-region-probe'],
    ['no purpose', { probes: [probe('msk', 'media-msk-1.quoval.ru'), probe('fi', 'media-fi-1.quoval.ru')] }, 'invalid-voice-region-purpose'],
  ])('%s is refused before any probe', async (_case, reply, code) => {
    rest.answer = () => ({ status: 202, body: { kind: 'voice-region-probe-required', ...reply } });
    expect((await refusalOf(ask()))?.[0]).toBe(code);
    expect(heads()).toEqual([]);
  });
});

describe('the page token', () => {
  it.each([
    ['a room outside the regional pattern', { ...pageClaims(), video: { room: 'ch_1', roomJoin: true } }, null],
    ['a proper page leg', pageClaims(), { room: ROOM, actor: ME, proof: PROOF }],
  ])('%s', (_case, claims, expected) => {
    expect(readPageGrant(token(claims))).toEqual(expected);
  });

  it.each([
    ['sub ending in ~a', pageClaims({ sub: `${ME}~a` })],
    ['leg a', pageClaims({ attributes: { 'quorin.page_proof': PROOF, leg: 'a' } })],
    ['no proof', pageClaims({ attributes: {} })],
    ['own metadata allowed', pageClaims({ video: { room: ROOM, roomJoin: true, canUpdateOwnMetadata: true } })],
  ])('a regional token with %s is refused', (_case, claims) => {
    expect(() => readPageGrant(token(claims))).toThrow('invalid-private-voice-page-grant');
  });
});

describe('the audio leg', () => {
  const pageGrant = { room: ROOM, actor: ME, proof: PROOF };
  const grant = { url: URL_MSK, connection: CONNECTION, pageGrant } as unknown as Grant;
  const audioToken = (overrides: Record<string, unknown> = {}) =>
    token({ sub: `${ME}~a`, video: { room: ROOM, roomJoin: true, canUpdateOwnMetadata: false }, attributes: { 'quorin.parent_sid': SID, leg: 'a' }, ...overrides });
  const reply = (overrides: Record<string, unknown> = {}) => ({ url: URL_MSK, connection: CONNECTION, audioParent: { connection: CONNECTION, participantSid: SID }, audioToken: audioToken(), ...overrides });
  const leg = (current = () => true) => fetchAudioLegToken({ channelId: 'v1', kind: 'channel', grant, current, ask: { native: {} } }, { room: ROOM, participantSid: SID }, new AbortController().signal);
  const failure = (promise: Promise<unknown>) => promise.then(() => null, (error: Error) => error.message);

  it('asks with the session record and the page proof, and returns a fitting token', async () => {
    rest.answer = () => ({ status: 200, body: reply() });
    expect(await leg()).toBe(audioToken());
    expect(rest.fetches[0].body).toMatchObject({ audioParent: { connection: CONNECTION, participantSid: SID }, pageProof: PROOF, nativeVoice: true });
  });

  it.each([
    ['a reply of 16,385 bytes', () => ({ status: 200, body: { ...reply(), pad: 'x'.repeat(16_385 - JSON.stringify({ ...reply(), pad: '' }).length) } }), AUDIO_LEG_FAULTY],
    ['a reply that is not JSON by its type', () => ({ status: 200, body: reply(), headers: { 'content-type': 'text/plain' } }), AUDIO_LEG_UNREACHED],
    ['a refusal', () => ({ status: 500, body: {} }), AUDIO_LEG_UNREACHED],
    ['another room server', () => ({ status: 200, body: reply({ url: 'wss://media-msk-2.quoval.ru/' }) }), AUDIO_LEG_MOVED],
    ['a lower revision', () => ({ status: 200, body: reply({ connection: { ...CONNECTION, revision: '6' }, audioParent: { connection: { ...CONNECTION, revision: '6' }, participantSid: SID } }) }), AUDIO_LEG_MOVED],
    ['a token of the page leg', () => ({ status: 200, body: reply({ audioToken: audioToken({ sub: ME }) }) }), AUDIO_LEG_FAULTY],
    ['a token carrying the page proof', () => ({ status: 200, body: reply({ audioToken: audioToken({ attributes: { 'quorin.parent_sid': SID, leg: 'a', 'quorin.page_proof': PROOF } }) }) }), AUDIO_LEG_FAULTY],
  ])('%s is refused', async (_case, answer, text) => {
    rest.answer = answer;
    expect(await failure(leg())).toBe(text);
  });

  it('a reply of exactly 16,384 bytes is read', async () => {
    const body = { ...reply(), pad: 'x'.repeat(16_384 - JSON.stringify({ ...reply(), pad: '' }).length) };
    rest.answer = () => ({ status: 200, body });
    expect(await leg()).toBe(audioToken());
  });

  it('a join that is no longer current asks nothing; one that moves on meanwhile is cancelled', async () => {
    expect(await failure(leg(() => false))).toBe('Звонок сменился');
    expect(rest.fetches).toEqual([]);
    let current = true;
    rest.answer = () => {
      current = false;
      return { status: 200, body: reply() };
    };
    expect(await failure(leg(() => current))).toBe('Подключение звука отменено');
  });

  it('the screen leg answers its token, or nothing for a refusal or a join gone', async () => {
    rest.answer = () => ({ status: 200, body: { token: 'v.l.t' } });
    expect(await fetchScreenLegToken('d1', 'dm', () => true)).toBe('v.l.t');
    expect(rest.fetches[0].url).toMatch(/\/api\/dms\/d1\/voice-screen-leg$/);
    expect(await fetchScreenLegToken('v1', 'channel', () => false)).toBeNull();
    rest.answer = () => ({ status: 403, body: {} });
    expect(await fetchScreenLegToken('v1', 'channel', () => true)).toBeNull();
  });
});

describe('the call session and what concerns it', () => {
  const session = { connection: CONNECTION, participantSid: SID };
  const call = { channelId: 'v1', regional: true, session };

  it('the record exists only while connected, with the identity in the connection room', () => {
    expect(callSessionOf(true, CONNECTION, { room: ROOM, participantSid: SID })).toEqual(session);
    expect(callSessionOf(false, CONNECTION, { room: ROOM, participantSid: SID })).toBeNull();
    expect(callSessionOf(true, CONNECTION, { room: 'vr_other', participantSid: SID })).toBeNull();
  });

  it.each([
    ['the same session', 'v1', session, call, true],
    ['another channel', 'v2', session, call, false],
    ['no session for a regional call', 'v1', undefined, call, false],
    ['no session for a plain call', 'v1', undefined, { channelId: 'v1', regional: false, session: null }, true],
    ['another participant', 'v1', { ...session, participantSid: 'PA_other' }, call, false],
    ['a malformed session', 'v1', { connection: CONNECTION }, call, false],
  ])('a kick with %s applies: %s', (_case, channelId, kickSession, view, applies) => {
    expect(voiceKickApplies(channelId, kickSession, view)).toBe(applies);
  });

  it.each([
    ['the live publication', { revision: 3, trackSids: ['TR_b', 'TR_a'] }, true],
    ['an older revision', { revision: 2, trackSids: ['TR_a', 'TR_b'] }, false],
    ['other tracks', { revision: 3, trackSids: ['TR_a'] }, false],
  ])('a source refusal of %s applies: %s', (_case, publication, applies) => {
    expect(voiceSourceRefusalApplies('v1', session, publication, { revision: 3, trackSids: ['TR_a', 'TR_b'] }, call)).toBe(applies);
  });

  const NEXT = { region: 'fi', generation: '1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed', revision: '8' };
  type Recorded = RouteCall & { moves: boolean[]; reannounced: number };
  const routeCall = (overrides: Partial<RouteCall> = {}): Recorded => {
    const target: Recorded = {
      ...call,
      signedIn: true,
      connection: CONNECTION,
      pageGrant: { room: ROOM, actor: ME, proof: PROOF },
      retiring: false,
      identity: { room: ROOM, participantSid: SID },
      moves: [] as boolean[],
      reannounced: 0,
      reannounce: () => void (target.reannounced += 1),
      requestRegionalRoute: (_actor: string, _identity: unknown, hasNext: boolean): boolean => (target.moves.push(hasNext), true),
      ...overrides,
    };
    return target;
  };
  const notice = (overrides: Record<string, unknown> = {}) => ({ receipt: '9b2c1c4e-3f7a-4a51-b2a0-6c1d2e3f4a5b', channelId: 'v1', previous: session, next: NEXT, ...overrides });

  it.each([
    ['a move to a newer connection', notice(), {}, 'started'],
    ['a close of the route', notice({ next: null }), {}, 'declined'],
    ['another channel', notice({ channelId: 'v2' }), {}, 'declined'],
    ['a malformed frame', { channelId: 'v1' }, {}, 'wait'],
    ['a capture retirement in flight', notice(), { retiring: true }, 'wait'],
    ['a revision not above the current one', notice({ next: { ...NEXT, revision: '7' } }), {}, 'wait'],
    ['a connection that refuses to move', notice(), { requestRegionalRoute: () => false }, 'wait'],
    ['another previous session of another connection', notice({ previous: { ...session, participantSid: 'PA_x' } }), {}, 'declined'],
  ])('a route notice with %s answers %s', (_case, frame, overrides, answer) => {
    expect(applyVoiceRouteNotice(frame, () => true, routeCall(overrides as Partial<RouteCall>))).toBe(answer);
  });

  it('a notice for the current connection from another session asks to re-announce, at most every 8 s', () => {
    const target = routeCall();
    const stale = notice({ previous: { ...session, participantSid: 'PA_x' }, next: CONNECTION });
    expect([applyVoiceRouteNotice(stale, () => true, target), applyVoiceRouteNotice(stale, () => true, target)]).toEqual(['wait', 'wait']);
    expect(target.reannounced).toBe(1);
  });
});
