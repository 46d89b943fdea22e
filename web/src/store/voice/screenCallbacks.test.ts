// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { rest, setupRestStub } from '../core/restStubForTests';
import { useApp } from '../core/useApp';
import { freshVoice } from './freshVoiceForTests';
import { handlersFor } from './roomHandlers';
import { voiceSeq } from './currentRoom';
import { useVoice } from './useVoice';

setupRestStub();

const voice = () => useVoice.getState();
const lastToast = () => useApp.getState().toasts.at(-1);
const WINDOW = { name: 'Редактор', icon: null, kind: 'window', process: 'notes' };

beforeEach(() => {
  freshVoice();
  useVoice.setState({ connected: true, channelId: 'v1', channelName: 'Общий', kind: 'channel', screenSharing: true, screenSource: WINDOW });
  useApp.setState({ toasts: [] });
  rest.answer = () => ({ status: 200, body: { token: 'v.l.t' } });
});

describe("the call's callbacks for the own share", () => {
  it('fetch the share leg token for the call, and none for an older connection', async () => {
    expect(await handlersFor(voiceSeq()).onScreenLegToken()).toBe('v.l.t');
    expect(rest.fetches.at(-1)?.url).toMatch(/\/api\/channels\/v1\/voice-screen-leg$/);
    const before = rest.fetches.length;
    expect(await handlersFor(voiceSeq() - 1).onScreenLegToken()).toBeNull();
    expect(rest.fetches).toHaveLength(before);
  });

  it.each([
    ['frame-conversion', 'Не удалось восстановить обработку кадров видеокартой. Запустите показ снова.'],
    ['capture-failed', 'Захват картинки прервался. Выберите источник и запустите показ снова.'],
  ])('record a lost picture (%s) with its toast', (code, text) => {
    handlersFor(voiceSeq()).onScreenVideoFailure({ code, message: 'x' });
    expect(voice().screenVideoFailure).toEqual({ code, message: 'x' });
    expect(lastToast()).toMatchObject({ id: 'screen-video-failed', authorName: 'Показ экрана завершён', preview: text });
  });

  it("turn a lost sound into the share's native reason with the shared process, only while sharing", () => {
    const failure = { code: 'window-gone', stage: 'running', requestId: 'r', message: 'окно закрыто' };
    handlersFor(voiceSeq()).onScreenAudioFailure(failure);
    expect(voice().screenAudioWhy).toBe('native-failed');
    expect(voice().screenAudioFailure).toBe(failure);
    expect(lastToast()).toMatchObject({ id: 'screen-no-audio-native', authorName: 'Показ без звука приложения «notes»' });

    useVoice.setState({ screenSharing: false, screenAudioWhy: null, screenAudioFailure: null });
    useApp.setState({ toasts: [] });
    handlersFor(voiceSeq()).onScreenAudioFailure(failure);
    expect(voice().screenAudioWhy).toBeNull();
    expect(lastToast()).toBeUndefined();
  });

  it('tell once the encoder fell back, and nothing for an older connection', () => {
    handlersFor(voiceSeq() - 1).onScreenFellBack('MediaFoundation', 'libvpx');
    expect(lastToast()).toBeUndefined();
    handlersFor(voiceSeq()).onScreenFellBack('MediaFoundation', 'libvpx');
    expect(lastToast()).toMatchObject({ id: 'screen-fellback', authorName: 'Демонстрация экрана' });
  });
});
