import { describe, expect, it } from 'vitest';
import { latencyModel, modelPath } from './latencyModel';

describe('the path the estimates count on', () => {
  const settings = { denoiser: 'off' as const, gateOn: true, micBoost: 1, shortMicPath: true, micPath: 'graph', connected: false };
  it.each([
    ['the engine says during a call', { connected: true, micPath: 'graph' }, true, 'graph'],
    ['the native engine is short', { connected: true, micPath: 'native' }, false, 'box'],
    ['nothing processes outside a call', { gateOn: false }, true, 'none'],
    ['the short path where it is possible', {}, true, 'box'],
    ['the graph where it is not', {}, false, 'graph'],
    ['the graph when not chosen', { shortMicPath: false }, true, 'graph'],
  ])('%s', (_name, extra, box, path) => {
    expect(modelPath({ ...settings, ...extra }, box)).toBe(path);
  });
});

describe('the latency model', () => {
  const base = { denoiser: 'browser' as const, gateOn: false, micBoost: 1, shortMicPath: false, micPath: 'none', connected: false };
  it.each([
    ['nothing processes: no stage, and a suppressor brings the whole graph', {}, true, { path: 'none', stages: [], rnnoiseMs: 61, deepFilterMs: 47, gateMs: 40 }],
    ['the gate alone on the graph; a suppressor adds to it', { gateOn: true }, true, { path: 'graph', rnnoiseMs: 21, deepFilterMs: 7, gateMs: 40, normalMs: 40, shortMs: 12 }],
    ['the gate costs nothing beside a running suppressor', { denoiser: 'rnnoise' as const, gateOn: true }, true, { gateMs: 0, normalMs: 61, shortMs: 22 }],
    ['the short path prices RNNoise by its look-ahead', { gateOn: true, shortMicPath: true }, true, { path: 'box', rnnoiseMs: 10, deepFilterMs: 0 }],
    ['in a call the engine path counts', { gateOn: true, shortMicPath: true, connected: true, micPath: 'graph' }, true, { path: 'graph', rnnoiseMs: 21 }],
  ])('%s', (_name, extra, box, expected) => {
    expect(latencyModel({ ...base, ...extra }, box)).toMatchObject(expected);
  });

  it('marks estimates', () => {
    expect(latencyModel({ ...base, denoiser: 'deepfilter', connected: true, micPath: 'box' }, true).stages).toEqual([{ kind: 'path', label: 'шумодав коротким путём (оценка)', ms: 12, оценка: true }]);
  });
});
