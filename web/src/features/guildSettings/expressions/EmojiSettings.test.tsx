import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as api from '../../../services/api/apiClient';
import { endEachTestSignedOut, signInForTests } from '../../../services/session/signedInForTests';
import { PERM } from '../../../shared/permissionBits';
import * as store from '../../../store';
import { ConfirmHost } from '../../../kit/confirm';
import { resetExpressions } from '../../../store/expressions';
import { EmojiSettings } from './EmojiSettings';

const answer = (status: number, body: unknown = {}): api.RequestOutcome => ({ ok: status >= 200 && status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: status >= 400 ? (body as Record<string, unknown>) : null });
const URL_ONE = `/m/${'a'.repeat(32)}.webp`;
let emojiList: { id: string; name: string; url: string }[] = [];

function show(permissions = PERM.CREATE_EXPRESSIONS) {
  signInForTests();
  store.useApp.setState({ guild: { id: 'g1', ownerId: 'owner', me: { permissions }, members: [] } as never, emoji: {}, emojiMax: {} });
  render(
    <>
      <EmojiSettings guildId="g1" />
      <ConfirmHost />
    </>,
  );
}
const choose = (name: string) => fireEvent.change(document.querySelector('input[type=file]')!, { target: { files: [new File(['x'], name, { type: 'image/gif' })] } });

beforeEach(() => {
  resetExpressions();
  vi.useFakeTimers({ shouldAdvanceTime: true });
  emojiList = [{ id: 'e1', name: 'cat', url: URL_ONE }];
  vi.spyOn(api, 'запрос').mockImplementation(async (_path, init) => {
    if (init?.method === 'DELETE') return answer(404, { error: 'not-found' });
    return answer(200, { emoji: emojiList, max: 50 });
  });
});
endEachTestSignedOut();
afterEach(() => vi.useRealTimers());

describe('the emoji page', () => {
  it.each([
    ['Party Parrot.gif', 'party_parrot'],
    ['a.png', ''],
  ])('an upload of %s proposes the name %o', async (file, name) => {
    vi.spyOn(store, 'uploadImage').mockResolvedValue({ url: URL_ONE } as never);
    show();
    await screen.findByText('1 из 50. Печатается как :имя: в любом канале сервера.');
    choose(file);
    const field = await screen.findByRole('textbox', { name: 'Имя эмодзи' });
    expect((field as HTMLInputElement).value).toBe(name);
    expect((screen.getByRole('button', { name: 'Добавить' }) as HTMLButtonElement).disabled).toBe(name === '');
  });

  it('refuses a name the server already has before asking', async () => {
    vi.spyOn(store, 'uploadImage').mockResolvedValue({ url: URL_ONE } as never);
    show();
    await screen.findByText(':cat:');
    choose('cat.png');
    await screen.findByText('Такое имя уже занято на этом сервере.');
    expect((screen.getByRole('button', { name: 'Добавить' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("deleting an emoji another manager already deleted just reloads the list", async () => {
    show(PERM.MANAGE_EXPRESSIONS);
    fireEvent.click(await screen.findByRole('button', { name: 'Удалить :cat:' }));
    emojiList = [];
    fireEvent.click(await screen.findByRole('button', { name: 'Удалить' }));
    await act(() => vi.advanceTimersByTimeAsync(2500));
    await screen.findByText('Эмодзи нет');
    const calls = vi.mocked(api.запрос).mock.calls.map(([path, init]) => `${init?.method ?? 'GET'} ${path}`);
    expect(calls).toEqual(['GET /api/guilds/g1/emoji', 'DELETE /api/guilds/g1/emoji/e1', 'GET /api/guilds/g1/emoji']);
  });

  it('shows no upload and no delete to a member without the rights', async () => {
    show(0);
    await screen.findByText(':cat:');
    expect(screen.queryByRole('button', { name: 'Загрузить эмодзи' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Удалить :cat:' })).toBeNull();
  });
});
