import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { consoleScreenHooks, consoleService } from '../adminTestFetch';
import VersionsTab from './VersionsTab';

consoleScreenHooks();

describe('the versions tab', () => {
  it('names the unnumbered application row, marks the newest, and opens the online people of a row', async () => {
    const { calls, answers } = consoleService();
    answers['GET /api/admin/versions'] = () => ({
      status: 200,
      body: { вСети: { app: 1, web: 0 }, app: [{ версия: '2.4.1', люди: 3, вСети: 1, месяц: 2 }, { версия: null, люди: 1, вСети: 0, месяц: 1 }], web: [] },
    });
    answers['GET /api/admin/versions/people?client=app&version=&online=1'] = () => ({ status: 200, body: { люди: [], всего: 0 } });
    render(<VersionsTab onOpenUser={() => undefined} />);
    const app = await screen.findByRole('region', { name: 'Приложение' });
    expect(screen.getByText('Сейчас в сети: приложением 1, сайтом 0. Версия записывается при входе — у каждого последняя, с которой он заходил.')).toBeTruthy();
    expect(within(app).getByText('новейшая').parentElement?.textContent).toBe('2.4.1новейшая');
    expect(within(app).getByText('1 в сети · 2 за месяц · 3 всего')).toBeTruthy();
    const unnumbered = within(app).getByRole('button', { name: /без номера — приложение старше записи версий/ });
    expect(unnumbered.textContent).not.toContain('за месяц');
    expect(within(screen.getByRole('region', { name: 'Сайт' })).getByText('С сайта ещё никто не заходил с тех пор, как версии записываются.')).toBeTruthy();
    fireEvent.click(unnumbered);
    expect(await screen.findByText('Сейчас в сети с этой версии никого.')).toBeTruthy();
    expect(screen.queryByRole('group', { name: 'Кого показать' })).toBeNull();
    expect(calls.at(-1)?.url).toBe('/api/admin/versions/people?client=app&version=&online=1');
  });

  it('says so on its refresh button while a reading runs', async () => {
    const { answers } = consoleService();
    answers['GET /api/admin/versions'] = () => ({ status: 200, body: { вСети: { app: 0, web: 0 }, app: [], web: [] } });
    render(<VersionsTab onOpenUser={() => undefined} />);
    await screen.findByRole('region', { name: 'Приложение' });
    const served = vi.mocked(fetch);
    const serve = served.getMockImplementation()!;
    let release = () => undefined as void;
    served.mockImplementationOnce(async (...args) => {
      await new Promise<void>((resolve) => (release = resolve));
      return serve(...args);
    });
    fireEvent.click(screen.getByRole('button', { name: 'Обновить' }));
    const busy = await screen.findByRole('button', { name: 'Обновляю…' });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    release();
    expect(await screen.findByRole('button', { name: 'Обновить' })).toBeTruthy();
  });

  it('a 404 reads as lost operator rights', async () => {
    const { answers } = consoleService();
    answers['GET /api/admin/versions'] = () => ({ status: 404, body: {} });
    render(<VersionsTab onOpenUser={() => undefined} />);
    expect(await screen.findByText('Права оператора сняты или сеанс закончился.')).toBeTruthy();
    expect(screen.getByText('Сводка версий не загрузилась — это не «никто не заходил».')).toBeTruthy();
  });
});
