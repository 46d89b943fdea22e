import { describe, expect, it } from 'vitest';
import { attachmentLabel, dmAttachmentPreviewFields, wsClientMsg } from './index';
import { голосовоеСообщение } from '../attachments';

const uuid = '00000000-0000-4000-8000-000000000001';

describe('frames the page writes', () => {
  it.each([
    [{ t: 'msg:send', d: { channelId: 'c1', content: 'привет', nonce: 'n1' } }, true],
    [{ t: 'msg:send', d: { channelId: 'c1', content: '   ' } }, false],
    [{ t: 'read', d: { channelId: 'c1', upTo: 'm1', tab: 'abc123' } }, true],
    [{ t: 'read', d: { channelId: 'c1', tab: 'ABC' } }, false],
    [{ t: 'thread:watch', d: { id: 't1' } }, true],
    [{ t: 'call:invitation-receipt', d: { deliveryId: uuid, intent: 'declined' } }, true],
    [{ t: 'call:invitation-receipt', d: { deliveryId: 'd1' } }, false],
    [{ t: 'voice:mic', d: { channelId: 'v1', muted: true, deafened: false } }, true],
    [{ t: 'voice:watch', d: { channelId: 'v1', sharer: 'u1', share: 'x'.repeat(97) } }, false],
    [{ t: 'ping', d: { at: 1 } }, true],
    [{ t: 'msg:new', d: {} }, false],
  ])('%j is a client frame: %s', (frame, accepted) => {
    expect(wsClientMsg.safeParse(frame).success).toBe(accepted);
  });
});

describe('attachment preview fields', () => {
  const size = { width: 1, height: 1 };
  const voice = { url: `/uploads/${'a'.repeat(32)}.f.ogg`, thumbUrl: '', ...size, name: 'voice.ogg', kind: 'file' as const, voice: true as const };
  const image = { url: `/uploads/${'b'.repeat(32)}.webp`, thumbUrl: `/uploads/${'b'.repeat(32)}_t.webp`, ...size, name: 'cat.webp' };
  it('labels the first readable attachment of a list or a single record', () => {
    expect(attachmentLabel([{ broken: true }, image])).toBe('Изображение');
    expect(attachmentLabel(null)).toBe('Вложение');
    expect(dmAttachmentPreviewFields(image)).toEqual({ attachmentKind: 'image', hasAttachment: true, imageAttachmentVerified: true });
    expect(dmAttachmentPreviewFields([])).toBeNull();
  });
  it('tells a voice message by its voice attachment', () => {
    expect(attachmentLabel([voice])).toBe('Голосовое сообщение');
    expect(голосовоеСообщение([voice])).toBe(true);
    expect(голосовоеСообщение([image])).toBe(false);
    expect(голосовоеСообщение(undefined)).toBe(false);
  });
});
