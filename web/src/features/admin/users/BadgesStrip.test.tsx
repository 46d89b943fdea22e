import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { consoleScreenHooks, consoleService } from '../adminTestFetch';
import { BadgesStrip } from './BadgesStrip';

consoleScreenHooks();

describe('the badges strip', () => {
  it('a person holding three can only have one taken off, and only with a reason', async () => {
    const { calls } = consoleService();
    const changed = vi.fn();
    render(<BadgesStrip holder={{ kind: 'user', id: '9' }} badge="команда,поддержка,свой" badgeUntil={null} onChanged={changed} />);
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
    render(<BadgesStrip holder={{ kind: 'user', id: '9' }} badge="команда" badgeUntil={null} onChanged={() => undefined} />);
    fireEvent.change(screen.getByLabelText('Срок'), { target: { value: '7' } });
    expect(screen.getByText('Срок у званий человека общий и новым не укорачивается: после выдачи все 2 — бессрочно.')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Причина — она попадёт в журнал'), { target: { value: 'проверен' } });
    fireEvent.click(screen.getByRole('button', { name: 'Выдать' }));
    expect(await screen.findByText('Снять звание у оператора может только оператор из окружения сервера.')).toBeTruthy();
    expect(calls[0].body).toEqual({ ключ: 'подтверждён', причина: 'проверен', дней: 7 });
    expect((screen.getByLabelText('Причина — она попадёт в журнал') as HTMLInputElement).value).toBe('проверен');
  });

  it.each([
    ['none', null, null, 'Званий нет. Их ставит площадка — владелец сервера сам их не выбирает.'],
    ['an unlimited one', 'официальный', null, 'Бессрочно. Новое звание заменит прежнее.'],
  ])('a guild with %s offers only a guild\'s badges, "Официальный" first, and takes one off with the reason alone', async (_held, badge, until, line) => {
    const { calls } = consoleService();
    render(<BadgesStrip holder={{ kind: 'guild', id: 'g1' }} badge={badge} badgeUntil={until} onChanged={() => undefined} />);
    expect(screen.getByRole('heading', { name: 'Звание сервера' })).toBeTruthy();
    expect(screen.getByText(line)).toBeTruthy();
    const offered = [...(screen.getByLabelText('Звание') as HTMLSelectElement).options].map((option) => option.value);
    expect(offered.every((key) => ['официальный', 'партнёр'].includes(key))).toBe(true);
    expect(screen.queryByText(/Срок у званий человека общий/)).toBeNull();
    fireEvent.change(screen.getByLabelText('Причина — она попадёт в журнал'), { target: { value: 'договор' } });
    if (badge) fireEvent.click(screen.getByRole('button', { name: 'Снять звание «Официальный»' }));
    else fireEvent.click(screen.getByRole('button', { name: 'Выдать' }));
    expect(await screen.findByText(badge ? 'Снято: Официальный.' : 'Выдано: Официальный.')).toBeTruthy();
    expect(calls.map((call) => [call.method, call.url, call.body])).toEqual([
      badge ? ['DELETE', '/api/admin/guilds/g1/badge', { причина: 'договор' }] : ['POST', '/api/admin/guilds/g1/badge', { ключ: 'официальный', причина: 'договор' }],
    ]);
  });
});
