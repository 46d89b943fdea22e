import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { exportAccountData, exportFileName } from './accountExport';
import { route, setUpService, toastTexts } from './accountServiceForTests';

const LINES = ['{"kind":"account"}\n', '{"kind":"settings"}\n', '{"kind":"guild","name":"Курилка"}\n'];

function streamed(onPull?: (at: number) => void) {
  let at = 0;
  const encoder = new TextEncoder();
  return new Response(
    new ReadableStream({
      pull(controller) {
        onPull?.(at);
        if (at === LINES.length) return controller.close();
        controller.enqueue(encoder.encode(LINES[at]));
        at += 1;
      },
    }),
    { status: 200, headers: { 'content-type': 'application/x-ndjson' } },
  );
}

let saved: { name: string; blob: Blob | null }[] = [];
beforeEach(() => {
  setUpService();
  saved = [];
  let last: Blob | null = null;
  vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: (blob: Blob) => ((last = blob), 'blob:export'), revokeObjectURL: () => undefined }));
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    saved.push({ name: this.download, blob: last });
  });
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('the data export', () => {
  it('saves the streamed body whole under the day\'s name', async () => {
    route('GET /api/me/export', () => streamed());
    expect(await exportAccountData({ signal: new AbortController().signal })).toEqual({ ok: true, data: {} });
    expect(saved.map((entry) => entry.name)).toEqual([exportFileName(new Date())]);
    expect(exportFileName(new Date('2026-03-04T23:59:00Z'))).toBe('quoval-data-2026-03-04.ndjson');
    expect(await saved[0].blob!.text()).toBe(LINES.join(''));
  });

  it('ends quietly when the page closes mid-way, and passes a refusal on with its wait', async () => {
    const closing = new AbortController();
    route('GET /api/me/export', () => streamed((at) => at === 2 && closing.abort()));
    expect(await exportAccountData({ signal: closing.signal })).toEqual({ ok: false, fail: { error: 'cancelled', quiet: true }, unknown: false });
    expect(saved).toEqual([]);
    expect(toastTexts()).toEqual([]);
    route('GET /api/me/export', () => new Response(JSON.stringify({ error: 'export-too-often', retryMs: 5000 }), { status: 429 }));
    expect(await exportAccountData({ signal: new AbortController().signal })).toMatchObject({ fail: { error: 'export-too-often', retryMs: 5000 } });
  });
});
