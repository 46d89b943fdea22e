import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConfirmHost } from '../../../kit/confirm';
import * as api from '../../../services/api/apiClient';
import { endEachTestSignedOut, signInForTests } from '../../../services/session/signedInForTests';
import { PERM } from '../../../shared/permissionBits';
import * as store from '../../../store';
import { SERVICE_ORIGINS } from '../../../services/api/serviceOrigins';
import { StickerSettings } from './StickerSettings';
import { onProgramOrigin } from '../../../services/api/programOriginForTests';

const editor = vi.hoisted(() => ({ edit: vi.fn() }));
vi.mock('../../chat', async (original) => ({ ...(await original<object>()), useImageEditor: () => ({ edit: editor.edit, editor: null }) }));

const answer = (status: number, body: unknown = {}): api.RequestOutcome => ({ ok: status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: null });
const PNG = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 0, 0, 8, 0, 0, 0, 8, 8, 2, 0, 0, 0]);
const HOSTILE = '<img src=x onerror=alert(1)>';
const ME = '76561198000000001';
const OTHER = '76561198000000002';
const sticker = (id: string, name: string, createdBy: string | null, extra = {}) => ({
  id,
  guildId: 'g1',
  name,
  description: '',
  tags: '',
  emoji: '😺',
  url: `/uploads/${id.padEnd(32, '0')}.webp`,
  width: 160,
  height: 160,
  animated: false,
  createdBy,
  createdAt: '2026-12-01T00:00:00Z',
  frozen: false,
  ...extra,
});
let stickers: ReturnType<typeof sticker>[] = [];

function show(myPerms: number) {
  signInForTests();
  store.useApp.setState({ guild: { id: 'g1', level: 'без буста', members: [] } as never });
  render(
    <>
      <StickerSettings guildId="g1" myId={ME} myPerms={myPerms} />
      <ConfirmHost />
    </>,
  );
}

beforeEach(() => {
  store.useStickerLibraries.getState().reset();
  stickers = [sticker('a1', 'свой', ME), sticker('b2', 'чужой', OTHER, { description: HOSTILE, tags: HOSTILE })];
  vi.spyOn(api, 'запрос').mockImplementation(async () => answer(200, { stickers, max: 5, enabled: true }));
});
endEachTestSignedOut();

describe('the sticker page', () => {
  it('takes 3 of 12 files into drafts when 3 places are free, each named from its file', async () => {
    vi.spyOn(store, 'uploadStickerImage').mockResolvedValue({ ok: true, url: `/uploads/${'c'.repeat(32)}.webp` });
    show(PERM.MANAGE_GUILD);
    await screen.findByText('Стикеры — 2 из 5');
    const files = Array.from({ length: 12 }, (_, i) => new File([PNG], `cat_ninja-v${i}.png`, { type: 'image/png' }));
    fireEvent.change(document.querySelector('input[type=file]')!, { target: { files } });
    expect(await screen.findByRole('status')).toHaveProperty('textContent', 'Взяли 3 из 12: больше мест сейчас нет.');
    const names = await screen.findAllByRole('textbox', { name: 'Имя' });
    expect(names.map((field) => (field as HTMLInputElement).value)).toEqual(['cat ninja v0', 'cat ninja v1', 'cat ninja v2']);
    await act(() => Promise.resolve());
    expect(vi.mocked(store.uploadStickerImage)).toHaveBeenCalledTimes(3);
    // Without the linked emoji the drafts wait; one emoji too many is the rule's own message.
    fireEvent.change(screen.getAllByRole('textbox', { name: 'Эмодзи' })[0], { target: { value: '😺😺' } });
    expect(screen.getByText('Связанный эмодзи: один эмодзи')).toBeTruthy();
    expect(screen.getAllByRole('button', { name: 'Добавить' }).every((button) => (button as HTMLButtonElement).disabled)).toBe(true);
  });

  it('a picture that is only named ".png" becomes a draft with the refusal, never an upload', async () => {
    const upload = vi.spyOn(store, 'uploadStickerImage');
    show(PERM.CREATE_EXPRESSIONS);
    await screen.findByText('Стикеры — 2 из 5');
    fireEvent.change(document.querySelector('input[type=file]')!, { target: { files: [new File(['<svg onload="alert(1)"/>'], 'cat.png', { type: 'image/png' })] } });
    await screen.findByText('Это не картинка. Подойдут PNG, JPEG, GIF и WebP.');
    expect(upload).not.toHaveBeenCalled();
  });

  it("lets a creator without the manage right change only their own sticker, with no switch", async () => {
    show(PERM.CREATE_EXPRESSIONS);
    await screen.findByText('Стикеры — 2 из 5');
    expect(screen.getByRole('button', { name: 'Изменить стикер «свой»' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Удалить стикер «свой»' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Изменить стикер «чужой»' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Удалить стикер «чужой»' })).toBeNull();
    expect(screen.queryByText('Стикеры на сервере')).toBeNull();
  });

  it('draws what a guild wrote as text', async () => {
    show(PERM.MANAGE_EXPRESSIONS);
    await screen.findByText(`${HOSTILE} · ${HOSTILE}`);
    expect(document.querySelector('img[src="x"]')).toBeNull();
  });

  it('an edit with a replaced picture sends its new path with the changed field', async () => {
    const url = `/uploads/${'d'.repeat(32)}.webp`;
    vi.spyOn(store, 'uploadStickerImage').mockResolvedValue({ ok: true, url });
    const edit = vi.spyOn(store, 'editSticker').mockResolvedValue({ ok: true });
    show(PERM.CREATE_EXPRESSIONS);
    fireEvent.click(await screen.findByRole('button', { name: 'Изменить стикер «свой»' }));
    fireEvent.change(screen.getByRole('button', { name: 'Заменить изображение стикера' }).nextElementSibling!, { target: { files: [new File([PNG], 'new.png', { type: 'image/png' })] } });
    await screen.findByText('new.png');
    await waitFor(() => expect((screen.getByRole('button', { name: 'Сохранить' }) as HTMLButtonElement).disabled).toBe(false));
    fireEvent.change(screen.getByRole('textbox', { name: 'Имя' }), { target: { value: 'свой новый' } });
    fireEvent.click(screen.getByRole('button', { name: 'Сохранить' }));
    await waitFor(() => expect(edit).toHaveBeenCalledWith('g1', 'a1', { name: 'свой новый', url }));
  });

  it('an edit sends only the changed field and a second action meanwhile is refused', async () => {
    const edit = vi.spyOn(store, 'editSticker').mockReturnValue(new Promise(() => undefined));
    show(PERM.MANAGE_EXPRESSIONS);
    fireEvent.click(await screen.findByRole('button', { name: 'Изменить стикер «свой»' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Теги' }), { target: { value: 'кот' } });
    fireEvent.click(screen.getByRole('button', { name: 'Сохранить' }));
    expect(edit).toHaveBeenCalledWith('g1', 'a1', { tags: 'кот' });
    const toast = vi.spyOn(store, 'showToast');
    fireEvent.click(screen.getByRole('button', { name: 'Удалить стикер «чужой»' }));
    expect(toast.mock.calls[0][0]).toMatchObject({ preview: 'Дождитесь завершения предыдущего действия со стикерами.', where: 'Стикеры' });
  });

  it.each([
    ['a framed still picture', (file: File) => ({ file, preview: file }), undefined, 'uploaded'],
    ['a framed animation, cropped by the service', (file: File) => ({ file, preview: file, editToken: 'v1,0,250000,1000000,500000,0' }), { x: 0, y: 0.25, w: 1, h: 0.5, turns: 0 }, 'uploaded'],
    ['a refusal of the editor', () => ({ error: 'Не удалось подготовить изображение.' }), undefined, 'refused'],
    ['a cancelled editor', () => null, undefined, 'kept'],
  ])('"Изменить" on a draft frames it in the sticker editor: %s', async (_case, result, transform, outcome) => {
    const first = `/uploads/${'c'.repeat(32)}.webp`;
    const framed = `/uploads/${'e'.repeat(32)}.webp`;
    const upload = vi.spyOn(store, 'uploadStickerImage').mockResolvedValueOnce({ ok: true, url: first }).mockResolvedValueOnce({ ok: true, url: framed });
    const create = vi.spyOn(store, 'createSticker').mockResolvedValue({ ok: true });
    const toast = vi.spyOn(store, 'showToast');
    const cropped = new File([PNG], 'кадр.png', { type: 'image/png' });
    editor.edit.mockReset().mockResolvedValue(result(cropped));
    show(PERM.CREATE_EXPRESSIONS);
    await screen.findByText('Стикеры — 2 из 5');
    const original = new File([PNG], 'кот.png', { type: 'image/png' });
    fireEvent.change(document.querySelector('input[type=file]')!, { target: { files: [original] } });
    const reframe = await screen.findByRole('button', { name: 'Изменить изображение: кот.png' });
    await waitFor(() => expect(upload).toHaveBeenCalledTimes(1));
    fireEvent.click(reframe);
    await waitFor(() => expect(editor.edit).toHaveBeenCalledTimes(1));
    expect(editor.edit.mock.calls[0][0]).toBe(original);
    expect(editor.edit.mock.calls[0][2]).toEqual({ title: 'Изменить стикер', aspect: 1, shape: 'rect', outWidth: 320, allowFullImage: true, maxBytes: 8 * 1024 * 1024, supportsApng: true });
    fireEvent.change(screen.getByRole('textbox', { name: 'Эмодзи' }), { target: { value: '😺' } });
    await waitFor(() => expect((screen.getByRole('button', { name: 'Добавить' }) as HTMLButtonElement).disabled).toBe(false));
    if (outcome === 'uploaded') expect(upload).toHaveBeenLastCalledWith(cropped, transform);
    else expect(upload).toHaveBeenCalledTimes(1);
    if (outcome === 'refused') expect(toast.mock.calls.at(-1)?.[0]).toMatchObject({ preview: 'Не удалось подготовить изображение.', where: 'Стикеры' });
    fireEvent.click(screen.getByRole('button', { name: 'Добавить' }));
    await waitFor(() => expect(create).toHaveBeenCalledWith('g1', expect.objectContaining({ url: outcome === 'uploaded' ? framed : first })));
  });

  describe('in the program', () => {
    onProgramOrigin();
    afterEach(() => vi.unstubAllGlobals());

    it.each([
      ['read back', 200, 'uploaded'],
      ['not read back', 500, 'refused'],
    ])('a stored sticker whose file is not at hand is framed again from its picture on the service: %s', async (_case, status, outcome) => {
      const framed = `/uploads/${'e'.repeat(32)}.webp`;
      const fetched: string[] = [];
      vi.stubGlobal('fetch', async (address: URL) => {
        fetched.push(String(address));
        return new Response(status === 200 ? PNG : null, { status });
      });
      const upload = vi.spyOn(store, 'uploadStickerImage').mockResolvedValue({ ok: true, url: framed });
      const save = vi.spyOn(store, 'editSticker').mockResolvedValue({ ok: true });
      const toast = vi.spyOn(store, 'showToast');
      const cropped = new File([PNG], 'кадр.png', { type: 'image/png' });
      const given: File[] = [];
      // As the editor does: the source is read first, and its refusal is the editor's answer.
      editor.edit.mockReset().mockImplementation(async (source: File | (() => Promise<File | string>)) => {
        const file = typeof source === 'function' ? await source() : source;
        if (typeof file === 'string') return { error: file };
        given.push(file);
        return { file: cropped, preview: cropped };
      });
      show(PERM.CREATE_EXPRESSIONS);
      fireEvent.click(await screen.findByRole('button', { name: 'Изменить стикер «свой»' }));
      fireEvent.click(screen.getByRole('button', { name: 'Изменить изображение: свой' }));
      await waitFor(() => expect(editor.edit).toHaveBeenCalledTimes(1));
      await waitFor(() => expect(fetched).toEqual([`${SERVICE_ORIGINS[0]}/uploads/${'a1'.padEnd(32, '0')}.webp`]));
      if (outcome === 'refused') {
        await waitFor(() => expect(toast.mock.calls.at(-1)?.[0]).toMatchObject({ preview: 'Не удалось загрузить изображение для правки.', where: 'Стикеры' }));
        expect(upload).not.toHaveBeenCalled();
        return;
      }
      await waitFor(() => expect(upload).toHaveBeenCalledWith(cropped, undefined));
      expect(new Uint8Array(await given[0].arrayBuffer())).toEqual(PNG);
      await waitFor(() => expect((screen.getByRole('button', { name: 'Сохранить' }) as HTMLButtonElement).disabled).toBe(false));
      fireEvent.click(screen.getByRole('button', { name: 'Сохранить' }));
      await waitFor(() => expect(save).toHaveBeenCalledWith('g1', 'a1', { url: framed }));
    });

    it('draws the stored stickers from the service, not from the page that runs in the program', async () => {
      show(PERM.MANAGE_EXPRESSIONS);
      await screen.findByText('Стикеры — 2 из 5');
      const picture = screen.getByRole('img', { name: 'Стикер «свой»' });
      expect(picture.getAttribute('src')).toBe(`${SERVICE_ORIGINS[0]}/uploads/${'a1'.padEnd(32, '0')}.webp`);
    });
  });
});
