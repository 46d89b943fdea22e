import { afterEach, describe, expect, it, vi } from 'vitest';
import { readOwnFile } from './ownFile';

const bytes = new TextEncoder().encode('RIFF').buffer;

/** An XMLHttpRequest that answers with `status` and `body`, or fails. */
function fakeRequest(status: number, body: ArrayBuffer | null, fails = false) {
  const opened: string[] = [];
  class Request {
    status = 0;
    response: ArrayBuffer | null = null;
    responseType = '';
    onload: (() => void) | null = null;
    onerror: (() => void) | null = null;
    onabort: (() => void) | null = null;
    open(method: string, path: string) {
      opened.push(`${method} ${path}`);
    }
    send() {
      queueMicrotask(() => {
        if (fails) return this.onerror?.();
        this.status = status;
        this.response = body;
        this.onload?.();
      });
    }
  }
  vi.stubGlobal('XMLHttpRequest', Request);
  return opened;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('readOwnFile', () => {
  it('reads by fetch on a web origin', async () => {
    vi.stubGlobal('location', { protocol: 'https:' });
    const fetched = vi.fn(() => Promise.resolve(new Response(bytes)));
    vi.stubGlobal('fetch', fetched);
    const opened = fakeRequest(200, null);
    expect(new Uint8Array((await readOwnFile('/sfx/a.wav'))!)).toEqual(new Uint8Array(bytes));
    expect(fetched).toHaveBeenCalledWith('/sfx/a.wav');
    expect(opened).toEqual([]);
  });

  it.each([
    ['a body on the scheme', 0, bytes, false, true],
    ['a 404', 404, bytes, false, false],
    ['no body', 0, null, false, false],
    ['a failed request', 0, null, true, false],
  ])('on the shell scheme: %s', async (_name, status, body, fails, read) => {
    vi.stubGlobal('location', { protocol: 'quorin:' });
    const fetched = vi.fn();
    vi.stubGlobal('fetch', fetched);
    const opened = fakeRequest(status, body, fails);
    const answer = await readOwnFile('/sfx/a.wav');
    expect(answer !== null).toBe(read);
    expect(opened).toEqual(['GET /sfx/a.wav']);
    expect(fetched).not.toHaveBeenCalled();
  });

  it('a missing file on a web origin is null', async () => {
    vi.stubGlobal('location', { protocol: 'http:' });
    vi.stubGlobal('fetch', () => Promise.resolve(new Response('', { status: 404 })));
    expect(await readOwnFile('/sfx/none.wav')).toBeNull();
  });
});
