import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { consoleScreenHooks, consoleService } from '../adminTestFetch';
import { BadgesStrip } from './BadgesStrip';

consoleScreenHooks();

describe('the badges strip of the user card', () => {
  it('a person holding three can only have one taken off, and only with a reason', async () => {
    const { calls } = consoleService();
    const changed = vi.fn();
    render(<BadgesStrip id="9" badge="команда,поддержка,свой" badgeUntil={null} onChanged={changed} />);
    expect(screen.getByText('У имени уже 3 звания — больше не помещается, четвёртое слилось бы в узор. Снимите одно, чтобы поставить другое.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Выдать' })).toBeNull();
    const remove = screen.getByRole('button', { name: 'Снять звание «Команда»' }) as HTMLButtonElement;
    expect(remove.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Причина — она попадёт в журнал'), { target: { value: 'ушла из команды' } });
    fireEvent.click(remove);
    expect(await screen.findByText('Снято: Команда.')).toBeTruthy();
    expect(calls.map((call) => [call.method, call.body])).toEqual([['DELETE', { причина: 'ушла из команды', ключ: 'команда' }]]);
    expect(changed).toHaveBeenCalledTimes(1);
  });

  it('gives the preselected badge for a term, keeps an unlimited set unlimited, and words a refusal', async () => {
    const { calls, answers } = consoleService();
    answers['POST /api/admin/users/9/badge'] = () => ({ status: 403, body: { error: 'peer admin' } });
    render(<BadgesStrip id="9" badge="команда" badgeUntil={null} onChanged={() => undefined} />);
    fireEvent.change(screen.getByLabelText('Срок'), { target: { value: '7' } });
    expect(screen.getByText('Срок у званий человека общий и новым не укорачивается: после выдачи все 2 — бессрочно.')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Причина — она попадёт в журнал'), { target: { value: 'проверен' } });
    fireEvent.click(screen.getByRole('button', { name: 'Выдать' }));
    expect(await screen.findByText('Снять звание у оператора может только оператор из окружения сервера.')).toBeTruthy();
    expect(calls[0].body).toEqual({ ключ: 'подтверждён', причина: 'проверен', дней: 7 });
    expect((screen.getByLabelText('Причина — она попадёт в журнал') as HTMLInputElement).value).toBe('проверен');
  });
});
