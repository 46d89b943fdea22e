import { describe, expect, it } from 'vitest';
import { deviceName } from './deviceName';
import { deviceKind } from './sessionTexts';

const SHELL = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36';

describe('a session device as people know it', () => {
  it.each([
    [SHELL, 'web', 'QUORIN для Linux', 'computer'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36', 'app', 'QUORIN для Windows', 'computer'],
    [null, 'app', 'QUORIN', 'computer'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36', 'web', 'Chrome в Linux', 'computer'],
    ['Mozilla/5.0 (X11; Ubuntu; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0', 'web', 'Firefox в Linux', 'computer'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.0.0', 'web', 'Edge в Windows', 'computer'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/118.0 YaBrowser/23.11.0 Safari/537.36', 'web', 'Яндекс Браузер в Windows', 'computer'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.1 Safari/605.1.15', 'web', 'Safari в macOS', 'computer'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.1 Mobile/15E148 Safari/604.1', 'web', 'Safari на iPhone', 'phone'],
    ['Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36', 'web', 'Chrome на Android', 'phone'],
    ['Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36', 'web', 'Chrome в ChromeOS', 'computer'],
    ['Mozilla/5.0 (X11; Linux x86_64) SomeBrowser/1.0', 'web', 'Браузер в Linux', 'computer'],
    ['curl/8.5.0', 'web', 'curl/8.5.0', 'browser'],
    [null, 'web', 'Неизвестное устройство', 'browser'],
    ['   ', 'web', 'Неизвестное устройство', 'browser'],
  ] as const)('%s (%s) reads «%s»', (agent, client, name, kind) => {
    expect(deviceName({ agent, client })).toBe(name);
    expect(deviceKind({ agent, client })).toBe(kind);
  });
});
