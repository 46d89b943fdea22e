import { render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { consoleScreenHooks, consoleService } from '../adminTestFetch';
import { UserCalls } from './UserCalls';

const call = (over: Record<string, unknown>) => ({
  начат: '2026-12-20T10:00:00Z', сек: 3725, оболочка: 'web', версия: '2.4.1', движок: 'firefox', платформа: 'linux', окончен: true, почему: 'leave', кто: 'media', плохо: [],
  потериСрPm: 15, потериМаксPm: 120, задержкаМедМс: 80, задержкаМаксМс: 300, буферP95Мс: 60, замазкаСрPm: 0, переподключений: 0, возобновлений: 2, ...over,
});

consoleScreenHooks();

describe('the calls block of the user card', () => {
  it('words each call: its end, length, place, numbers and why it was bad', async () => {
    const { answers } = consoleService();
    const calls = [
      call({}),
      call({ начат: '2026-12-19T10:00:00Z', сек: 42, оболочка: 'desktop', платформа: 'windows', кто: 'zzz', плохо: ['потери', 'обрыв'], потериСрPm: null, задержкаМедМс: null, буферP95Мс: null, возобновлений: 0 }),
    ];
    answers['GET /api/admin/users/9/calls'] = () => ({ status: 200, body: { всего: 3, плохих: 1, оборвалось: 0, переподключений: 0, потериМедPm: 15, задержкаМедМс: null, пороги: { потериPm: 50, задержкаМс: 300, замазкаPm: 100 }, звонки: calls } });
    render(<UserCalls id="9" />);
    const rows = await screen.findAllByRole('listitem');
    expect(within(rows[0]).getByText(/· 1 ч 2 мин · сбросил кнопкой гарнитуры$/)).toBeTruthy();
    expect(within(rows[0]).getByText('сайт 2.4.1 · Firefox · Linux')).toBeTruthy();
    expect(within(rows[0]).getByText('потери 1,5 % (пик 12 %) · задержка 80 мс (пик 300) · буфер 60 мс · лёгких переподключений 2')).toBeTruthy();
    expect(within(rows[1]).getByText(/· 42 с · вышел \(без отметки\)$/)).toBeTruthy();
    expect(within(rows[1]).getByText('приложение 2.4.1 · Windows')).toBeTruthy();
    expect(within(rows[1]).getByText('сеть не замерена — звонок короткий или сборка старая')).toBeTruthy();
    expect(within(rows[1]).getByText('Плохо: теряются пакеты, связь оборвалась')).toBeTruthy();
    expect(screen.getByText(/Плохой звонок — потери от 5 %, задержка от 300 мс, досинтез от 10 %, переподключение или обрыв\. Ниже — последние 2 из 3\./)).toBeTruthy();
  });

  it.each([
    [{ status: 200, body: { всего: 0, плохих: 0, оборвалось: 0, переподключений: 0, потериМедPm: null, задержкаМедМс: null, пороги: { потериPm: 50, задержкаМс: 300, замазкаPm: 100 }, звонки: [] } }, 'За 30 дней звонков не было — отчёты хранятся месяц.'],
    [{ status: 500, body: {} }, 'Звонки не загрузились — это не «звонков не было».'],
  ])('%j reads %j', async (answer, text) => {
    const { answers } = consoleService();
    answers['GET /api/admin/users/9/calls'] = () => answer;
    render(<UserCalls id="9" />);
    expect(await screen.findByText(text)).toBeTruthy();
  });
});
