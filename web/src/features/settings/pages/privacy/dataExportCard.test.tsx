import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useSession } from '../../../../services/session/useSession';
import { json, never, route, sentTo, setUpService, toastTexts } from '../account/accountServiceForTests';
import { DataExportCard } from './DataExportCard';

const download = () => screen.getByRole('button', { name: 'Скачать мои данные' });
const settle = async () => {
  for (let i = 0; i < 6; i += 1) await act(() => Promise.resolve());
};

beforeEach(() => {
  setUpService();
  vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: () => 'blob:export', revokeObjectURL: () => undefined }));
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('the data export card', () => {
  it.each([
    ['a saved file', () => new Response('{"kind":"account"}\n', { status: 200 }), ['Файл с вашими данными скачивается.']],
    ['a refusal', () => json({ error: 'export-too-often' }, 429), ['Выгрузку можно запросить дважды в сутки. Попробуйте завтра.']],
  ])('tells the outcome of %s', async (_name, answer, texts) => {
    route('GET /api/me/export', answer);
    render(<DataExportCard />);
    fireEvent.click(download());
    await settle();
    expect(toastTexts()).toEqual(texts);
    expect((download() as HTMLButtonElement).disabled).toBe(false);
  });

  it('runs one export at a time, and a change of session aborts it quietly and disables the button', async () => {
    route('GET /api/me/export', never);
    render(<DataExportCard />);
    fireEvent.click(download());
    fireEvent.click(download());
    expect(sentTo('GET /api/me/export')).toHaveLength(1);
    act(() => useSession.setState({ status: 'out', user: null }));
    await settle();
    expect(screen.getByText('Сессия изменилась. Откройте настройки заново для текущего аккаунта.')).toBeTruthy();
    expect((download() as HTMLButtonElement).disabled).toBe(true);
    expect(toastTexts()).toEqual([]);
  });
});
