import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetReadCache } from '../../../services/cache/readCache';
import { readPickerCandidates } from '../../../shared/wire/peoplePickerResponses';
import { ME, rest, setupRestStub } from '../../../store/core/restStubForTests';
import { setApp } from '../../../store/core/useApp';
import { NewDmModal } from './NewDmModal';

setupRestStub();

const id = (n: number) => `765611980000001${String(n).padStart(2, '0')}`;
const person = (n: number, extra: Record<string, unknown> = {}) => ({ steamId64: id(n), name: `Человек ${n}`, avatar: null, ...extra });

beforeEach(() => {
  resetReadCache();
  Element.prototype.scrollIntoView = () => undefined;
});
afterEach(cleanup);

async function open(candidates: unknown[] | null, onClose = vi.fn()) {
  rest.answer = (url) => {
    if (url === '/api/dms/candidates') return candidates ? { status: 200, body: { candidates } } : { status: 500 };
    if (url.startsWith('/api/dms/search')) return { status: 200, body: { candidates: [person(50, { name: 'Далёкий' })] } };
    return { status: 404 };
  };
  render(<NewDmModal onClose={onClose} />);
  await act(() => vi.advanceTimersByTimeAsync(0));
  return onClose;
}

const searches = () => rest.fetches.filter((call) => call.url.startsWith('/api/dms/search'));
const type = async (text: string) => {
  fireEvent.change(screen.getByRole('combobox', { name: 'Кому написать' }), { target: { value: text } });
  await act(() => vi.advanceTimersByTimeAsync(0));
};

describe('the new conversation dialog', () => {
  it('with nine people chosen a tenth row is refused with the group ceiling', async () => {
    await open(Array.from({ length: 12 }, (_, n) => person(n + 1)));
    const rows = () => screen.getAllByRole('option');
    for (let n = 0; n < 9; n += 1) fireEvent.click(rows()[n]);
    expect(screen.getByText('Выбрано 9 из 9')).toBeTruthy();
    fireEvent.click(rows()[9]);
    expect(rows()[9].getAttribute('aria-selected')).toBe('false');
    expect(rows()[9].getAttribute('title')).toBe('В группе не больше 10 человек');
    expect(screen.getByRole('button', { name: 'Создать группу' })).toBeTruthy();
  });

  it('two letters matching nobody ask for a third and search nothing; three letters search once after 250 ms', async () => {
    await open([person(1), person(2)]);
    await type('зю');
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(screen.getByText(/Наберите хотя бы три знака/)).toBeTruthy();
    expect(searches()).toHaveLength(0);
    await type('зюз');
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(searches()).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(searches().map((call) => call.url)).toEqual(['/api/dms/search?q=%D0%B7%D1%8E%D0%B7']);
    expect(screen.getByText('Далёкий')).toBeTruthy();
  });

  it('without candidates it offers friends and conversation members, and says the list did not load', async () => {
    setApp({ friends: [person(3, { name: 'Друг Вася' })], dms: [{ id: 'd1', type: 'dm', name: null, icon: null, members: [{ ...person(0), steamId64: ME, nickname: null }, { ...person(4), nickname: null }] } as never] });
    await open(null);
    expect(screen.getAllByRole('option').map((row) => row.querySelector('.person-row-shown')?.textContent)).toEqual(['Друг Вася', 'Человек 4']);
    expect(screen.getByText(/Соседи по серверам не загрузились/)).toBeTruthy();
  });

  it('a group that was created selects itself and closes; a refusal takes the hint line', async () => {
    const onClose = await open([person(1), person(2)]);
    fireEvent.click(screen.getAllByRole('option')[0]);
    fireEvent.click(screen.getAllByRole('option')[1]);
    rest.answer = () => ({ status: 403, body: { error: 'not-in-circle' } });
    fireEvent.click(screen.getByRole('button', { name: 'Создать группу' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('alert').textContent).toBe('Собрать группу можно из тех, с кем есть общий сервер или переписка.');
    rest.answer = () => {
      const { operationId } = rest.fetches.at(-1)!.body as { operationId: string };
      return { status: 200, body: { id: 'g7', type: 'group', name: null, icon: null, createdBy: ME, members: [person(0, { steamId64: ME }), person(1), person(2)], operationId, replayed: false } };
    };
    fireEvent.click(screen.getByRole('button', { name: 'Создать группу' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(onClose).toHaveBeenCalled();
  });
});

describe('the candidate reader', () => {
  it.each([
    { name: 'a duplicate id', list: [person(1), person(1)] },
    { name: 'a blank name', list: [person(1, { name: '' })] },
    { name: 'a shared guild without a name', list: [person(1, { guilds: [{ id: 'g', name: '', icon: null }] })] },
  ])('rejects the whole list for $name', ({ list }) => {
    expect(readPickerCandidates({ candidates: list })).toBeNull();
  });

  it('fills what an entry leaves out', () => {
    expect(readPickerCandidates({ candidates: [person(1)] })).toEqual([{ ...person(1), online: false, друг: false, общие: [], username: null, badge: null }]);
  });
});
