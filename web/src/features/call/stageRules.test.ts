import { describe, expect, it } from 'vitest';
import { compactVideoCard } from './callGrid';
import { callStatusWords, combinedQuality, glyphLevel, pathMark } from './callQuality';
import { AT_REST, clampZoom, dragZoom, wheelZoom, zoomTransform } from './camZoom';
import { cameraCeiling, cameraLayers, cameraTileWidth, receivedCameras, tileCameraState } from './cameraPlan';
import { chromeShown } from './chromeIdle';
import { ringTargets, stageStatus, stageTitle } from './stageTitle';

describe('camera zoom', () => {
  it.each([
    ['within range', { scale: 2, x: 0.4, y: -0.6 }, { scale: 2, x: 0.4, y: -0.5 }],
    ['scale above 4', { scale: 9, x: 2, y: -2 }, { scale: 4, x: 1.5, y: -1.5 }],
    ['scale below 1', { scale: 0.5, x: 0.2, y: 0 }, { scale: 1, x: 0, y: 0 }],
  ])('clamps %s', (_name, zoom, clamped) => {
    expect(clampZoom(zoom)).toEqual(clamped);
  });

  it('keeps the point under the pointer in place while zooming in', () => {
    const once = wheelZoom(AT_REST, 0.75, 0.25, true);
    expect(once.scale).toBeCloseTo(1.15);
    expect(once.x).toBeCloseTo(0.25 / 1.15 - 0.25);
    expect(once.y).toBeCloseTo(-0.25 / 1.15 + 0.25);
    // The picture point under the pointer, (p − 0.5) / s − offset, stays put.
    const twice = wheelZoom(once, 0.75, 0.25, true);
    expect(0.25 / twice.scale - twice.x).toBeCloseTo(0.25 / once.scale - once.x);
  });

  it('zooming in twice at the centre gives scale 1.3225 and no offset', () => {
    const twice = wheelZoom(wheelZoom(AT_REST, 0.5, 0.5, true), 0.5, 0.5, true);
    expect(twice.scale).toBeCloseTo(1.3225, 10);
    expect([twice.x, twice.y]).toEqual([0, 0]);
  });

  it.each([
    ['zooming out at rest leaves the state as it is', AT_REST, false, AT_REST],
    ['zooming in at the ceiling leaves it as it is', { scale: 4, x: 1, y: 0 }, true, { scale: 4, x: 1, y: 0 }],
    ['zooming out to 1 returns to rest', { scale: 1.1, x: 0.05, y: 0 }, false, AT_REST],
  ])('%s', (_name, zoom, zoomIn, after) => {
    expect(wheelZoom(zoom, 0.2, 0.9, zoomIn)).toEqual(after);
  });

  it('pans only while zoomed, by the movement over the scale, within the edges', () => {
    expect(dragZoom(AT_REST, 0.3, 0.3)).toBe(AT_REST);
    expect(dragZoom({ scale: 2, x: 0, y: 0 }, 0.2, -0.4)).toEqual({ scale: 2, x: 0.1, y: -0.2 });
    expect(dragZoom({ scale: 2, x: 0.4, y: 0 }, 1, 0)).toEqual({ scale: 2, x: 0.5, y: 0 });
  });

  it.each([
    [false, 'scale(1.5000, 1.5000) translate(12.346%, -5.000%)'],
    [true, 'scale(-1.5000, 1.5000) translate(-12.346%, -5.000%)'],
  ])('writes the transform (mirrored %s)', (mirrored, transform) => {
    expect(zoomTransform({ scale: 1.5, x: 0.123456, y: -0.05 }, mirrored)).toBe(transform);
  });
});

describe('cameras', () => {
  const ceiling = (extra: Partial<Parameters<typeof cameraCeiling>[0]> = {}) => cameraCeiling({ focused: null, visible: ['a', 'b', 'c'], received: ['a', 'b'], hidden: ['h'], me: 'me', ...extra });

  it.each([
    ['the own camera always', {}, 'me', true],
    ['a received camera', {}, 'a', true],
    ['a visible camera not received', {}, 'c', false],
    ['someone without a visible camera', {}, 'z', true],
    ['with a focus, only the focused one', { focused: 'b' }, 'a', false],
    ['with a focus, the focused one', { focused: 'b' }, 'b', true],
  ])('the ceiling holds %s', (_name, extra, id, inside) => {
    expect(ceiling(extra).вПотолке(id)).toBe(inside);
  });

  const stream = { id: 'stream' };
  it.each([
    ['a received camera shows its picture', 'a', true, { camOn: true, cam: stream }, false, { камераЕсть: true, спрятан: false, кадр: stream, поднимается: false }],
    ['a received camera without a picture yet warms up', 'a', false, { camOn: true, cam: null }, false, { камераЕсть: true, спрятан: false, кадр: null, поднимается: true }],
    ['a hidden camera keeps the avatar and says so', 'h', true, { camOn: true, cam: stream }, false, { камераЕсть: true, спрятан: true, кадр: null, поднимается: false }],
    ['the own camera with self view hidden shows the avatar', 'me', false, { camOn: true, cam: stream }, true, { камераЕсть: true, спрятан: false, кадр: null, поднимается: false }],
    ['a camera beyond the ceiling is not drawn', 'c', true, { camOn: true, cam: stream }, false, { камераЕсть: true, спрятан: false, кадр: null, поднимается: false }],
    ['no camera at all', 'z', false, undefined, false, { камераЕсть: false, спрятан: false, кадр: null, поднимается: false }],
  ])('%s', (_name, id, voiceCam, participant, hideSelfView, state) => {
    expect(tileCameraState({ id, voiceCam, participant, ceiling: ceiling(), me: 'me', hideSelfView })).toEqual(state);
  });

  const ten = Array.from({ length: 10 }, (_, index) => `c${index}`);
  it.each([
    ['the first nine', { visible: ten, focused: null, speaker: null }, ten.slice(0, 9)],
    ['the speaker, tenth, replaces the ninth', { visible: ten, focused: null, speaker: 'c9' }, [...ten.slice(0, 8), 'c9']],
    ['a speaker among the nine changes nothing', { visible: ten, focused: null, speaker: 'c2' }, ten.slice(0, 9)],
    ['a speaker without a visible camera changes nothing', { visible: ten, focused: null, speaker: 'x' }, ten.slice(0, 9)],
    ['the focused camera alone', { visible: ten, focused: 'c4', speaker: 'c9' }, ['c4']],
  ])('receives %s', (_name, input, received) => {
    expect(receivedCameras({ ...input, screenFocusedStripHidden: false })).toEqual(received);
  });

  it('receives nothing while a focused screen hides the strip', () => {
    expect(receivedCameras({ visible: ten, focused: null, speaker: null, screenFocusedStripHidden: true })).toEqual([]);
  });

  it.each([
    [{ expanded: false, mobile: false, voiceStates: 4, camerasOn: 1 }, 152],
    [{ expanded: false, mobile: false, voiceStates: 5, camerasOn: 1 }, 116],
    [{ expanded: false, mobile: true, voiceStates: 2, camerasOn: 1 }, 116],
    [{ expanded: true, mobile: false, voiceStates: 8, camerasOn: 5 }, 366],
    [{ expanded: true, mobile: false, voiceStates: 3, camerasOn: 0 }, 366],
    [{ expanded: true, mobile: false, voiceStates: 0, camerasOn: 0 }, 1100],
  ])('layers for %j are chosen for %i px tiles', (input, width) => {
    expect(cameraTileWidth(input)).toBe(width);
  });

  it('gives the focused camera and the speaker the top layer, the rest by tile width', () => {
    expect(cameraLayers({ received: ['a', 'b', 'c'], focused: null, speaker: 'b', strip: false, tileWidth: 366, pixelRatio: 2 })).toEqual({ a: 2, b: 2, c: 2 });
    expect(cameraLayers({ received: ['a', 'b', 'c'], focused: null, speaker: 'b', strip: true, tileWidth: 366, pixelRatio: 2 })).toEqual({ a: 0, b: 2, c: 0 });
    expect(cameraLayers({ received: ['a'], focused: 'a', speaker: null, strip: true, tileWidth: 152, pixelRatio: 1 })).toEqual({ a: 2 });
  });

  it.each([
    [3, { width: 320, avatar: 80 }],
    [6, { width: 240, avatar: 67 }],
    [7, { width: 176, avatar: 49 }],
  ])('a compact stage with video and %i tiles has %j cards', (tiles, card) => {
    expect(compactVideoCard(tiles)).toEqual(card);
  });
});

describe('head', () => {
  it.each([
    [true, true, 1, 'Переподключение…'],
    [false, true, 0, 'Ожидание собеседника…'],
    [false, true, 2, 'Звонок'],
    [false, false, 0, 'Идёт звонок'],
  ])('reconnecting %s, present %s, %i others: %s', (reconnecting, present, others, status) => {
    expect(stageStatus(reconnecting, present, others)).toBe(status);
  });

  it.each([
    [{ status: 'Звонок', expanded: true, channelName: 'Борис', ringNames: ['Ева'] }, 'Звонок · Борис'],
    [{ status: 'Звонок', expanded: false, channelName: 'Борис', ringNames: ['Ева', 'Ян'] }, 'Звоним: Ева, Ян'],
    [{ status: 'Ожидание собеседника…', expanded: true, channelName: '', ringNames: ['Ева'] }, 'Звоним: Ева'],
    [{ status: 'Звонок', expanded: false, channelName: 'Борис', ringNames: [] }, 'Звонок'],
  ])('%j reads %s', (input, title) => {
    expect(stageTitle(input)).toBe(title);
  });

  it('rings up to four members other than the user who are not in the call yet', () => {
    const members = ['me', 'a', 'b', 'c', 'd', 'e', 'f'].map((id) => ({ id }));
    const ringing = Object.fromEntries(['me', 'a', 'b', 'c', 'd', 'e', 'f'].map((id) => [id, { до: 1 }]));
    expect(ringTargets(members, ringing, new Set(['b']), 'me').map((member) => member.id)).toEqual(['a', 'c', 'd', 'e']);
    expect(ringTargets(members, undefined, new Set(), 'me')).toEqual([]);
  });
});

describe('chrome', () => {
  it.each([
    ['shows after recent activity', { now: 2599, lastActivity: 0, foreground: true, held: false }, true],
    ['hides 2600 ms after the last activity', { now: 2600, lastActivity: 0, foreground: true, held: false }, false],
    ['counts as hidden in the background', { now: 10, lastActivity: 0, foreground: false, held: false }, false],
    ['stays while held', { now: 99_999, lastActivity: 0, foreground: false, held: true }, true],
  ])('%s', (_name, reading, shown) => {
    expect(chromeShown(reading)).toBe(shown);
  });
});

describe('quality indicator', () => {
  it.each([
    [{ connecting: false, reconnecting: false, quality: 'excellent', rtt: 320 }, 'Слабое соединение, 320 мс', 1],
    [{ connecting: false, reconnecting: false, quality: 'excellent', rtt: 40.456 }, 'Связь отличная, 40,46 мс', 3],
    [{ connecting: false, reconnecting: false, quality: 'good', rtt: null }, 'Связь хорошая', 2],
    [{ connecting: false, reconnecting: false, quality: 'что-то', rtt: null }, 'Замеряем', 2],
    [{ connecting: false, reconnecting: false, quality: 'lost', rtt: 20 }, 'Связь потеряна, 20 мс', 0],
    [{ connecting: true, reconnecting: false, quality: 'excellent', rtt: null }, 'Подключаемся', 3],
    [{ connecting: false, reconnecting: true, quality: 'excellent', rtt: 10 }, 'Переподключаемся', 3],
  ])('%j reads %s', (input, words, glyph) => {
    expect(callStatusWords(input)).toBe(words);
    expect(glyphLevel(combinedQuality(input.quality, input.rtt))).toBe(glyph);
  });

  it.each([
    ['relay/udp', 'через сервер'],
    ['relay/tcp', 'обход'],
    ['host/udp', null],
    [null, null],
  ])('the path of %s is marked %s', (transport, mark) => {
    expect(pathMark(transport)).toBe(mark);
  });
});
