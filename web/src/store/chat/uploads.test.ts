// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { transferFiles, readFirstByte, pastedAsDrop, FILE_UNREADABLE } from '../../features/chat/pasteFiles';
import { rest, setupRestStub } from '../core/restStubForTests';
import { uploadFile, markVoiceMessage, запомнитьПоказ, почиститьПоказы, cutNoticeText } from './uploads';
import { app, setApp } from '../core/useApp';

const meta = vi.hoisted(() => ({ value: null as unknown }));
vi.mock('../../shared/mediaMeta', () => ({ снятьМетаданные: vi.fn(async () => meta.value) }));

setupRestStub();

const STORED = `/m/${'0123456789abcdef'.repeat(2)}.webp`;
const video = () => new File(['кадры'], 'отпуск.mp4', { type: 'video/mp4' });

describe('uploads', () => {
  it.each([
    ['a stored picture', { status: 200, body: { url: STORED, показ: { w: 960 }, показМини: { w: 320 } } }, true],
    ['a picture elsewhere', { status: 200, body: { url: 'https://cdn.example/poster.webp' } }, false],
    ['a refusal', { status: 429, body: {} }, false],
  ])('a video gets its poster only when the poster upload returns %s', async (_, posterAnswer, withPoster) => {
    meta.value = { duration: 12.5, width: 1920, height: 1080, кадр: new Blob(['p'], { type: 'image/webp' }) };
    rest.answer = (url) => (url.includes('/api/upload/file') ? { status: 200, body: { url: '/uploads/a.f.mp4', name: 'отпуск.mp4' } } : posterAnswer);
    const result = await uploadFile(video(), () => true);
    expect(result).toMatchObject({ url: '/uploads/a.f.mp4', duration: 12.5 });
    if (withPoster) expect(result).toMatchObject({ thumbUrl: STORED, width: 1920, height: 1080, показ: { w: 960 }, показМини: { w: 320 } });
    else expect(result).not.toHaveProperty('thumbUrl');
    expect(rest.fetches.map((fetch) => fetch.url.replace(/^.*\/api/, '/api'))).toEqual(['/api/upload/file', '/api/upload']);
  });

  it('a voice note carries its mark and no poster is made; an answer without url is empty', async () => {
    meta.value = { duration: 3, width: 10, height: 10, кадр: new Blob(['p'], { type: 'image/jpeg' }) };
    const note = new File(['ogg'], 'голос.ogg', { type: 'audio/ogg' });
    markVoiceMessage(note, { duration: 4.2, waveform: 'AAE=' });
    rest.answer = () => ({ status: 200, body: { url: '/uploads/b.f.ogg' } });
    expect(await uploadFile(note, () => true)).toEqual({ url: '/uploads/b.f.ogg', voice: true, duration: 4.2, waveform: 'AAE=' });
    rest.answer = () => ({ status: 200, body: { name: 'x' } });
    expect(await uploadFile(video(), () => true)).toEqual({ uploadFail: 'empty' });
  });

  it('a cut animation is explained from the answer or the refusal body', () => {
    expect(cutNoticeText({ url: STORED, срезано: { предел: 'кадров', max: 300 } }, 'attachment')).toBe('прикреплён неподвижным: в анимации больше 300 кадров.');
    expect(cutNoticeText({ uploadFail: 'too-large', тело: { срезано: { предел: 'часто' } } }, 'emoji')).toMatch(/^Будет добавлен первый кадр/);
    expect(cutNoticeText({ url: STORED }, 'attachment')).toBeNull();
  });

  it('previews: a replaced one and the ones not kept are revoked', () => {
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    запомнитьПоказ('c1', 'a', 'blob:a1');
    запомнитьПоказ('c1', 'a', 'blob:a2');
    запомнитьПоказ('c1', 'b', 'blob:b');
    expect(revoke.mock.calls).toEqual([['blob:a1']]);
    почиститьПоказы('c1', ['b']);
    expect(revoke.mock.calls).toEqual([['blob:a1'], ['blob:a2']]);
    expect(app().показыВложений.c1).toEqual({ b: 'blob:b' });
    почиститьПоказы('c1', []);
    expect(app().показыВложений.c1).toBeUndefined();
  });

  it('leaving the page hands staged uploads back with keepalive, unless the page is kept for going back', () => {
    const released = () => rest.fetches.filter((fetch) => fetch.url.includes('/api/upload/release'));
    setApp({ staged: { c1: [{ url: STORED, clientAttachmentId: 'x' }], c2: [{ url: 'https://elsewhere.example/a.png' }] } });
    window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true }));
    expect(released()).toHaveLength(0);
    window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false }));
    expect(released()).toEqual([expect.objectContaining({ method: 'POST', body: { url: STORED } })]);
  });
});

describe('paste and drop', () => {
  const transfer = (files: File[], types: string[]) =>
    ({
      items: files.map((file) => ({ kind: 'file', getAsFile: () => file })),
      files,
      types,
    }) as unknown as DataTransfer;
  const picture = (name: string, type: string) => new File(['x'], name, { type });

  it('next to plain text only PNG, JPEG, GIF and WebP pictures stay', () => {
    const files = [picture('a.png', 'image/png'), picture('b.emf', 'image/x-emf'), picture('c.tiff', 'image/tiff'), picture('d.pdf', 'application/pdf')];
    expect(transferFiles(transfer(files, ['Files', 'text/plain'])).map((file) => file.name)).toEqual(['a.png', 'd.pdf']);
    expect(transferFiles(transfer(files, ['Files']))).toHaveLength(4);
  });

  it.each([
    [true, 'отчёт.png', true],
    [true, 'image.png', false],
    [false, 'отчёт.png', false],
  ])('Firefox %s, a single file %s is a file drop: %s', (firefox, name, drop) => {
    expect(pastedAsDrop(transfer([picture(name, 'image/png')], ['Files']), firefox)).toBe(drop);
  });

  it('a file that cannot be read says so', async () => {
    const gone = { slice: () => ({ arrayBuffer: () => Promise.reject(new DOMException('NotReadableError')) }) } as unknown as Blob;
    expect(await readFirstByte(gone)).toBe(FILE_UNREADABLE);
    expect(await readFirstByte(new Blob(['ok']))).toBeNull();
  });
});
