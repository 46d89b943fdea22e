import { describe, expect, it } from 'vitest';
import { adjustLayout, COMPACT_LAYOUT, control, controlsRow, groupRow, promotionStep, type ControlsWorld } from './controlsModel';
import { world } from './controlsWorldForTests';

const keys = (items: { ключ: string }[]) => items.map((item) => item.ключ);

describe('controls per surface', () => {
  it('keeps mic, deaf, cam, flip, screen and leave on a mobile row limited to 6', () => {
    const { row, menu } = controlsRow('mobile', world({ camOn: true, camCount: 2 }), 6);
    expect(keys(row)).toEqual(['mic', 'deaf', 'cam', 'flip', 'screen', 'leave']);
    expect(keys(menu)).toEqual(['soundboard', 'settings', 'bg', 'selfview']);
  });

  it.each([
    [1, 'нет'],
    [2, 'живая'],
  ])('flip with the camera on and %i cameras is %s', (camCount, вид) => {
    expect(control('flip', world({ camOn: true, camCount })).показ.вид).toBe(вид);
  });

  it('without a limit every present control stays in the row and absent ones drop out', () => {
    const { row, menu } = controlsRow('stage', world());
    expect(keys(row)).toEqual(['mic', 'deaf', 'cam', 'screen', 'soundboard', 'settings', 'leave']);
    expect(menu).toEqual([]);
  });
});

describe('visibility and labels', () => {
  it.each<[string, Partial<ControlsWorld>, string, string | null]>([
    ['deafened, panel open', { selfDeafened: true, панельОткрыта: true }, 'soundboard', 'Пока звук выключен, звуковую панель не включить.'],
    ['deafened by a moderator', { srvDeafened: true }, 'soundboard', 'Пока звук выключен, звуковую панель не включить.'],
    ['muted by the server', { listenOnly: true, listenOnlyПричина: 'сервер' }, 'mic', 'Вам отключили микрофон в этом звонке'],
    ['native path dropped', { listenOnly: true, listenOnlyПричина: 'натив' }, 'mic', 'Звук через приложение отвалился — микрофон возвращается браузеру'],
    ['speak ban in a listen channel', { listenOnly: true, listenOnlyПричина: 'канал', запретРепутации: { текст: 'Голос пока закрыт', чего: 'speak' } }, 'mic', 'Голос пока закрыт'],
    ['no camera counted', { camCount: 0 }, 'cam', 'Камера не найдена — подключите её'],
    ['camera ban', { noCam: true, запретРепутации: { текст: 'Камера закрыта', чего: 'camera' } }, 'cam', 'Камера закрыта'],
    ['channel forbids screens', { noStream: true }, 'screen', 'В этом канале показывать экран нельзя'],
    ['full room', { комнатаПолна: true }, 'screen', 'Больше 3 показов экрана комната не тянет'],
    ['full room while sharing', { комнатаПолна: true, screenSharing: true }, 'screen', null],
    ['microphone listen-only stays live', { listenOnly: true, listenOnlyПричина: 'микрофон' }, 'mic', null],
  ])('%s', (_name, extra, key, reason) => {
    const item = control(key as never, world(extra));
    expect(item.показ).toEqual(reason === null ? { вид: 'живая' } : { вид: 'погашена', причина: reason });
    if (reason !== null) expect(item.подпись).toBe(reason);
  });

  it.each<[string, Partial<ControlsWorld>, string]>([
    ['mic', { listenOnly: true, listenOnlyПричина: 'микрофон' }, 'Включить микрофон'],
    ['cam', { camBusy: true, camOn: true }, 'Секунду — камера поднимается'],
    ['screen', { screenSharing: true, показОписание: 'Показ кодирует процессор' }, 'Остановить показ экрана · Показ кодирует процессор'],
    ['screen', { resumeScreenShare: true }, 'Продолжить показ экрана'],
    ['leave', { видЗвонка: 'dm' }, 'Завершить звонок'],
    ['flip', { camOn: true, camCount: 2, camFacing: 'environment' }, 'Переключить на фронтальную камеру'],
  ])('%s label with %j', (key, extra, text) => {
    expect(control(key as never, world(extra)).подпись).toBe(text);
  });

  it('has no soundboard and no screen button where they cannot be', () => {
    expect(control('soundboard', world({ видЗвонка: null })).показ.вид).toBe('нет');
    expect(control('screen', world({ экранУмеет: false })).показ.вид).toBe('нет');
    expect(control('screen', world({ экранУмеет: false, screenSharing: true })).показ.вид).toBe('живая');
  });
});

describe('grouping and the compact layout', () => {
  it('cuts the row into pods and drops empty ones', () => {
    const { row } = controlsRow('mini', world());
    expect(groupRow(row).map(keys)).toEqual([['mic'], ['leave']]);
  });

  it.each([
    [1, 10, 80, 0],
    [0, 15, 80, 0],
    [0, 72, 80, 1],
    [0, 71, 80, 0],
    [1, 200, 80, 1],
    [5, 40, 80, 1],
  ])('wanted %i with a gap of %i and a step of %i promotes %i', (wanted, gap, step, expected) => {
    expect(promotionStep(wanted, gap, step)).toBe(expected);
  });

  it('puts a promoted control at the end of the last pod before the lone leave pod', () => {
    expect(adjustLayout(COMPACT_LAYOUT, 1, true)).toEqual({ группы: [['mic', 'cam', 'bg'], ['screen', 'soundboard', 'settings'], ['leave']], вМеню: ['deaf', 'selfview', 'flip'] });
  });

  it('swaps an unavailable camera with the deafen control', () => {
    expect(adjustLayout(COMPACT_LAYOUT, 0, false)).toEqual({ группы: [['mic', 'deaf', 'bg'], ['screen', 'soundboard'], ['leave']], вМеню: ['cam', 'selfview', 'flip', 'settings'] });
  });
});
