import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeAll, beforeEach, expect, it, vi } from 'vitest';
import { registerChunk } from '../../kit/chunks';
import * as api from '../../services/api/apiClient';
import { endEachTestSignedOut, signInForTests } from '../../services/session/signedInForTests';
import { initialAppState, useApp } from '../../store/core/useApp';
import { CreateGuildModal } from './CreateGuildModal';

type Reply = { status: number; body?: unknown };
const outcome = ({ status, body }: Reply): api.RequestOutcome => ({ ok: status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: status < 300 ? null : ((body ?? null) as Record<string, unknown> | null) });

let sent: { path: string; body: unknown }[];
function serve(route: (path: string) => Reply | undefined) {
  sent = [];
  vi.spyOn(api, 'запрос').mockImplementation(async (path, init) => {
    if (init?.method === 'POST') sent.push({ path, body: typeof init.body === 'string' ? JSON.parse(init.body) : null });
    return outcome(route(path) ?? { status: 200, body: [] });
  });
}
const settle = () => act(async () => undefined);

// The cropper hands back the chosen file as it is.
function FakeCropper({ file, onCropped }: { file: File; onCropped: (file: File, rect: unknown, cropped: File) => void }) {
  return (
    <button type="button" onClick={() => onCropped(file, null, file)}>
      Обрезать
    </button>
  );
}
beforeAll(() => registerChunk('обрезка', async () => ({ AvatarCropper: FakeCropper })));

endEachTestSignedOut();
beforeEach(() => {
  signInForTests();
  useApp.setState(initialAppState());
});

it('creation from a template previews its channels and sends only the name and the template id, once', async () => {
  const onClose = vi.fn();
  serve((path) => (path === '/api/guilds' ? { status: 201, body: { id: 'g9', name: 'Сервер Ани', icon: null } } : undefined));
  render(<CreateGuildModal onClose={onClose} />);
  expect(screen.getByRole('button', { name: /^Свой шаблон/ }).textContent).toContain('1 текстовый · 1 голосовой');
  fireEvent.click(screen.getByRole('button', { name: /^Школьный клуб/ }));
  expect(screen.getByRole('heading', { name: 'Персонализируйте свой сервер' })).toBeTruthy();
  const preview = screen.getByRole('region', { name: 'Шаблон «Школьный клуб»' });
  expect(preview.textContent).toContain('добро-пожаловать');
  expect(preview.textContent).toContain('Кружок');
  const name = screen.getByRole('textbox', { name: 'Название сервера' }) as HTMLInputElement;
  expect(name.value).toBe('Сервер Ани');
  const create = screen.getByRole('button', { name: 'Создать' });
  fireEvent.click(create);
  fireEvent.click(create);
  await settle();
  expect(sent).toEqual([{ path: '/api/guilds', body: { name: 'Сервер Ани', template: 'club' } }]);
  expect(onClose).toHaveBeenCalledTimes(1);
});

it('a blank name cannot create; Enter in the field does once it has one; a refusal keeps the dialog', async () => {
  const onClose = vi.fn();
  serve((path) => (path === '/api/guilds' ? { status: 409, body: { error: 'too-many-guilds' } } : undefined));
  render(<CreateGuildModal onClose={onClose} />);
  fireEvent.click(screen.getByRole('button', { name: /^Игры/ }));
  const name = screen.getByRole('textbox', { name: 'Название сервера' });
  fireEvent.change(name, { target: { value: '   ' } });
  expect((screen.getByRole('button', { name: 'Создать' }) as HTMLButtonElement).disabled).toBe(true);
  fireEvent.keyDown(name, { key: 'Enter' });
  expect(sent).toEqual([]);
  fireEvent.change(name, { target: { value: ' Катки ' } });
  fireEvent.keyDown(name, { key: 'Enter' });
  await settle();
  expect(sent).toEqual([{ path: '/api/guilds', body: { name: 'Катки', template: 'gaming' } }]);
  expect(onClose).not.toHaveBeenCalled();
  expect(useApp.getState().toasts[0]).toMatchObject({ authorName: 'Сервер не создан', preview: 'Вы уже на максимуме серверов — выйдите из ненужного.' });
});

it('a pasted absolute invite with a trailing slash and a query joins with the bare code', async () => {
  const onClose = vi.fn();
  serve((path) => (path === '/api/invites/abc123' ? { status: 200, body: { guildId: 'g5' } } : undefined));
  render(<CreateGuildModal onClose={onClose} />);
  fireEvent.click(screen.getByRole('button', { name: 'Присоединиться к серверу' }));
  const join = screen.getAllByRole('button', { name: 'Присоединиться к серверу' }).at(-1) as HTMLButtonElement;
  expect(join.disabled).toBe(true);
  fireEvent.change(screen.getByRole('textbox', { name: 'Ссылка-приглашение' }), { target: { value: 'https://quoval.ru/invite/abc123/?from=chat#top' } });
  fireEvent.click(join);
  await settle();
  expect(sent.map((item) => item.path)).toEqual(['/api/invites/abc123']);
  expect(onClose).toHaveBeenCalledTimes(1);
});

it('an upload answered without an upload path is not taken; a confirmed icon goes out with the creation', async () => {
  const ICON = `/uploads/${'b'.repeat(32)}.webp`;
  let answer: unknown = { url: '/elsewhere/picture.webp' };
  serve((path) => (path.startsWith('/api/upload') ? { status: 200, body: answer } : path === '/api/guilds' ? { status: 201, body: { id: 'g9', icon: ICON } } : undefined));
  render(<CreateGuildModal onClose={() => undefined} />);
  fireEvent.click(screen.getByRole('button', { name: /^Друзья/ }));
  const pick = async () => {
    fireEvent.change(document.querySelector('input[type="file"]')!, { target: { files: [new File([new Uint8Array([1])], 'лицо.png', { type: 'image/png' })] } });
    fireEvent.click(await screen.findByRole('button', { name: 'Обрезать' }));
    await settle();
  };
  await pick();
  expect(useApp.getState().toasts[0]).toMatchObject({ preview: 'Не удалось подтвердить загрузку значка. Выберите изображение заново.', where: 'значок сервера', тон: 'отказ' });
  answer = { url: ICON };
  await pick();
  fireEvent.click(screen.getByRole('button', { name: 'Создать' }));
  await settle();
  expect(sent.map((item) => item.path)).toEqual(['/api/upload?для=лицо', '/api/upload?для=лицо', '/api/guilds']);
  expect(sent.at(-1)?.body).toEqual({ name: 'Сервер Ани', template: 'friends', icon: ICON });
});
