import { describe, expect, it } from 'vitest';
import {
  captureVoiceRegionJoinHints,
  pageKnowsVideoLegAudio,
  sameVoiceDmCallExpectation,
  voiceRegionManagementRequestSchema,
  voiceDmRegionManagementRequestSchema,
  voiceRegionMeasurementsSchema,
  схемаОтчётаГолоса,
} from './index';

const uuid = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const connection = (revision = '1') => ({ region: 'msk', generation: uuid(9), revision });
const session = (revision = '1') => ({ connection: connection(revision), participantSid: 'PA_one' });

describe('call expectations', () => {
  const invitation = { realmId: uuid(1), callId: uuid(2), invitationId: uuid(3), deliveryId: uuid(4) };
  const continuation = { kind: 'continue' as const, realmId: uuid(1), callId: uuid(2), claimId: uuid(5), session: session() };
  const recovery = { kind: 'recover' as const, realmId: uuid(1), grantId: uuid(6), connection: connection() };
  it.each([
    ['both absent', null, undefined, true],
    ['one absent', invitation, null, false],
    ['the same invitation', invitation, { ...invitation }, true],
    ['another delivery of it', invitation, { ...invitation, deliveryId: uuid(7) }, false],
    ['the same continuation', continuation, { ...continuation, session: session() }, true],
    ['a continuation on a newer connection revision', continuation, { ...continuation, session: session('2') }, false],
    ['a continuation and an invitation of one call', continuation, invitation, false],
    ['the same recovery', recovery, { ...recovery, connection: connection() }, true],
    ['a recovery on another revision', recovery, { ...recovery, connection: connection('3') }, false],
  ])('%s', (_, a, b, same) => {
    expect(sameVoiceDmCallExpectation(a as never, b as never)).toBe(same);
  });
});

describe('region choice', () => {
  const managed = { operationId: uuid(1), expectedRevision: '42' };
  it.each([
    [{ action: 'begin', ...managed, preference: 'auto', confirmed: true }, true],
    [{ action: 'begin', ...managed, preference: 'auto', confirmed: false }, false],
    [{ action: 'retry', ...managed, region: 'fi', confirmed: true }, true],
    [{ action: 'cancel', ...managed }, true],
    [{ action: 'cancel', ...managed, expectedRevision: '01' }, false],
    [{ action: 'preference', ...managed, preference: 'msk' }, true],
  ])('management request %j accepted: %s', (request, accepted) => {
    expect(voiceRegionManagementRequestSchema.safeParse(request).success).toBe(accepted);
  });
  it('refuses a preference change inside a call and measurements of one region twice', () => {
    expect(voiceDmRegionManagementRequestSchema.safeParse({ callId: uuid(2), command: { action: 'preference', ...managed, preference: 'msk' } }).success).toBe(false);
    const twice = voiceRegionMeasurementsSchema.safeParse([{ region: 'msk', samplesMs: [10] }, { region: 'msk', samplesMs: [] }]);
    expect(twice.success).toBe(false);
    expect(twice.error?.issues[0].message).toBe('duplicate voice region');
  });
  it('takes measurements only together with the purpose they were probed for', () => {
    const purpose = { nonce: uuid(3), issuedAt: 1, mac: 'a'.repeat(64) };
    const measurements = [{ region: 'msk', samplesMs: [12, 15] }, { region: 'fi', samplesMs: [30] }];
    const hints = captureVoiceRegionJoinHints({ probeRegions: true, regionProbePurpose: purpose, regionMeasurements: measurements });
    expect(hints).toEqual({ probeRegions: true, probePurpose: purpose, measurements });
    expect(Object.isFrozen(hints)).toBe(true);
    expect(captureVoiceRegionJoinHints(undefined)).toEqual({ probeRegions: false });
    expect(() => captureVoiceRegionJoinHints({ regionMeasurements: measurements })).toThrow();
    expect(() => captureVoiceRegionJoinHints({ regionProbePurpose: { ...purpose, mac: 'x' } })).toThrow();
  });
});

describe('voice-quality report', () => {
  const report = {
    v: 1, call: 'call_0123456789ab', seq: 3, fin: true, why: 'leave', by: 'button', sec: 600, app: '1.4.2+linux', shell: 'desktop',
    engine: 'chromium', platform: 'linux', ns: 'rnnoise', ec: 'on', path: 'native', cfg: 12,
  };
  it.each([
    ['a whole report', report, true],
    ['an unknown field', { ...report, extra: 1 }, false],
    ['a counter beyond 2^31 - 1', { ...report, aec: { rawGaps: 2 ** 31 } }, false],
    ['an unknown counter', { ...report, net: { nope: 1 } }, false],
    ['a percentage reason', { ...report, net: { причинаЗначка: 'потери приёма 12 %', качествоЗначка: 'poor' } }, true],
    ['a delay reason', { ...report, net: { причинаЗначка: 'пинг 180 мс' } }, true],
    ['a made-up reason', { ...report, net: { причинаЗначка: 'плохо' } }, false],
    ['a call id that is too short', { ...report, call: 'short' }, false],
  ])('%s', (_, value, accepted) => {
    expect(схемаОтчётаГолоса.safeParse(value).success).toBe(accepted);
  });
});

describe('participants and capacity', () => {
  it('knows audio on the video leg only together with the video leg', () => {
    expect(pageKnowsVideoLegAudio({ vleg: '1', vlega: '1' })).toBe(true);
    expect(pageKnowsVideoLegAudio({ vlega: '1' })).toBe(false);
    expect(pageKnowsVideoLegAudio(undefined)).toBe(false);
  });
});
