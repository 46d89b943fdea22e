// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { GIF_SERVICE_DEFAULT, GIF_SERVICE_SETTING, gifServiceBase } from './gifService';

type ShellWindow = { __QUORIN_GIF_SERVICE__?: unknown };

function declare(meta: string | null, shell: unknown, stored: string | null) {
  document.head.querySelectorAll('meta[name="quoval-gif-service"]').forEach((node) => node.remove());
  if (meta !== null) document.head.insertAdjacentHTML('beforeend', `<meta name="quoval-gif-service" content="${meta}">`);
  (window as ShellWindow).__QUORIN_GIF_SERVICE__ = shell;
  if (stored === null) localStorage.removeItem(GIF_SERVICE_SETTING);
  else localStorage.setItem(GIF_SERVICE_SETTING, stored);
}

afterEach(() => declare(null, undefined, null));

describe('where the GIF service is reached', () => {
  it.each([
    ['nothing declared', null, undefined, null, GIF_SERVICE_DEFAULT],
    ['a page served by the stand-in', 'http://127.0.0.1:5/gif-service/api/v1', undefined, null, 'http://127.0.0.1:5/gif-service/api/v1'],
    ['the desktop shell names its stand-in', null, 'http://127.0.0.1:7/gif-service/api/v1/', null, 'http://127.0.0.1:7/gif-service/api/v1'],
    ['the shell outranks the page', 'http://a.test/x', 'http://b.test/y', null, 'http://b.test/y'],
    ['an unsound shell value is ignored', 'http://a.test/x', 'javascript:alert(1)', null, 'http://a.test/x'],
    ['a non-text shell value is ignored', null, 42, null, GIF_SERVICE_DEFAULT],
    ['the device setting outranks both', 'http://a.test/x', 'http://b.test/y', 'https://c.test/z', 'https://c.test/z'],
  ])('%s', (_case, meta, shell, stored, expected) => {
    declare(meta, shell, stored);
    expect(gifServiceBase()).toBe(expected);
  });
});
