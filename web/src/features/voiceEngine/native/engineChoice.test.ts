// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../../../services/bridge/fakeShellForTests';
import { forgetNativeCapabilities, nativeVoiceCapabilities, reduceCapabilities } from './capabilities';
import { chooseVoiceEngine, nativeEngineStatus } from './engineChoice';
import { forgetNativeEngineState, markNativeFailed, recordNativeDeclined } from './engineState';

const PRODUCT = { system_reference: true, echo_watch: true, deepfilter: true, sfu_hosts: ['media-msk-1.quoval.ru'] };
const GRANTED = { ...PRODUCT, voice_safe_receive_levels_v1: true };

let shell: FakeShell;

beforeEach(() => {
  localStorage.clear();
  forgetNativeCapabilities();
  forgetNativeEngineState();
  shell = installFakeShell({ replies: { native_voice_supported: { value: true }, native_voice_capabilities: { value: GRANTED } } });
});

afterEach(() => shell.remove());

describe('the engine choice', () => {
  it.each<[string, () => void, 'native' | 'page']>([
    ['the capability granted, echo watched', () => undefined, 'native'],
    ["the product's four keys", () => shell.reply('native_voice_capabilities', { value: PRODUCT }), 'page'],
    ['the capability false', () => shell.reply('native_voice_capabilities', { value: { ...GRANTED, voice_safe_receive_levels_v1: false } }), 'page'],
    ['the switch off', () => localStorage.setItem('quoval_native_voice', '0'), 'page'],
    ['no native support', () => shell.reply('native_voice_supported', { value: 'true' }), 'page'],
    ['failed in this page', markNativeFailed, 'page'],
    ['no echo watch and echo cancellation on', () => shell.reply('native_voice_capabilities', { value: { ...GRANTED, echo_watch: false } }), 'page'],
    ['no echo watch but echo cancellation off', () => {
      shell.reply('native_voice_capabilities', { value: { ...GRANTED, echo_watch: false } });
      localStorage.setItem('quoval_audio_ec', '0');
    }, 'native'],
    ['a failed capabilities question', () => shell.reply('native_voice_capabilities', { refusal: 'boom' }), 'page'],
  ])('%s', async (_name, arrange, engine) => {
    arrange();
    expect((await chooseVoiceEngine()).engine).toBe(engine);
  });

  it('is the page engine outside the shell', async () => {
    shell.remove();
    expect(await chooseVoiceEngine()).toEqual({ engine: 'page' });
  });

  it('asks the capabilities once, and again after a failure', async () => {
    shell.reply('native_voice_capabilities', { refusal: 'boom' });
    await expect(nativeVoiceCapabilities()).rejects.toBe('boom');
    shell.reply('native_voice_capabilities', { value: GRANTED });
    await nativeVoiceCapabilities();
    await nativeVoiceCapabilities();
    expect(shell.calls.filter((call) => call.command === 'native_voice_capabilities')).toHaveLength(2);
  });

  it.each([
    ['flags only when exactly true', { system_reference: 1, echo_watch: 'true', deepfilter: true }, { system_reference: false, echo_watch: false, deepfilter: true, sfu_hosts: null }],
    ['17 hosts', { sfu_hosts: Array.from({ length: 17 }, (_, index) => `h${index}`) }, { sfu_hosts: null }],
    ['an empty host', { sfu_hosts: ['a', ''] }, { sfu_hosts: null }],
    ['a 254-character host', { sfu_hosts: ['x'.repeat(254)] }, { sfu_hosts: null }],
    ['16 hosts', { sfu_hosts: Array.from({ length: 16 }, (_, index) => `h${index}`) }, { sfu_hosts: Array.from({ length: 16 }, (_, index) => `h${index}`) }],
    ['no record', null, { voice_safe_receive_levels_v1: false, sfu_hosts: null }],
  ])('reduces a reply: %s', (_name, reply, expected) => {
    expect(reduceCapabilities(reply)).toMatchObject(expected);
  });
});

describe('the engine status', () => {
  it.each<[string, () => void, string, string]>([
    ['declined by the service', () => recordNativeDeclined('off'), 'выкл', 'звук через приложение выключен на сервере у всех — звонки идут через браузер'],
    ['switched off', () => localStorage.setItem('quoval_native_voice', '0'), 'выкл', 'выключено переключателем ниже — звонки идут через браузер'],
    ['failed in this page', markNativeFailed, 'отказ', 'в этом сеансе приложение не смогло поднять звук — до перезапуска идём через браузер'],
    ['echo cancellation off', () => localStorage.setItem('quoval_audio_ec', '0'), 'вкл', 'звук в наушниках — следующий звонок пойдёт через приложение'],
    ['echo watched', () => undefined, 'вкл', 'звук в колонках, эхо от них приложение гасит само — следующий звонок пойдёт через приложение'],
    ['no echo watch', () => shell.reply('native_voice_capabilities', { value: { ...GRANTED, echo_watch: false } }), 'браузер', 'звук в колонках, а гасить эхо от них эта версия приложения не умеет — звонки идут через браузер'],
    ["the product's four keys, echo watch true", () => shell.reply('native_voice_capabilities', { value: PRODUCT }), 'браузер', 'эта версия приложения не берёт звук звонка на себя — звонки идут через браузер'],
  ])('%s', async (_name, arrange, value, caption) => {
    arrange();
    expect(await nativeEngineStatus()).toEqual({ value, caption });
  });

  it('follows the choice whenever it names the application', async () => {
    for (const capabilities of [PRODUCT, GRANTED, { ...GRANTED, echo_watch: false }]) {
      forgetNativeCapabilities();
      shell.reply('native_voice_capabilities', { value: capabilities });
      const status = await nativeEngineStatus();
      expect(status?.value === 'вкл').toBe((await chooseVoiceEngine()).engine === 'native');
    }
  });

  it('clears the service decline on any other grant', async () => {
    recordNativeDeclined('off');
    recordNativeDeclined('legacy-peer');
    expect((await nativeEngineStatus())?.value).toBe('вкл');
  });
});
