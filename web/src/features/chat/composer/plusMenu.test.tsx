import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { pressMarked } from '../../frame/shortcuts/perform';
import { plusItems, type PlusPlace } from './plusItems';
import { PlusMenu } from './PlusMenu';

const open: PlusPlace = { narrow: false, direct: false, uploading: false, frozen: false, slowWait: false, timedOut: false, rights: { readOnly: false, mayAttach: true, mayPoll: true } };
const shown = (place: Partial<PlusPlace>) => plusItems({ ...open, ...place }).map((item) => [item.label, item.disabled, item.tip ?? null]);

describe('the "+" menu', () => {
  afterEach(cleanup);

  it.each([
    ['a guild channel', {}, [['Прикрепить файл', false, null], ['Создать опрос', false, null]]],
    ['a one-to-one conversation has no polls', { direct: true }, [['Прикрепить файл', false, null]]],
    ['no rights', { rights: { readOnly: false, mayAttach: false, mayPoll: false } }, [['Прикрепить файл', true, 'В этом канале нельзя прикреплять файлы'], ['Создать опрос', true, 'В этом канале нельзя заводить опросы']]],
    ['a slow wait closes only the poll; an upload only the file', { slowWait: true, uploading: true }, [['Прикрепить файл', true, null], ['Создать опрос', true, null]]],
    ['narrow adds the pickers', { narrow: true }, [['Прикрепить файл', false, null], ['Создать опрос', false, null], ['GIF', false, null], ['Стикеры', false, null]]],
  ])('%s', (_, place, items) => {
    expect(shown(place)).toEqual(items);
  });

  it('opens on the first enabled item, closes on Escape back to the button; the upload command skips the menu', () => {
    const pick = vi.fn();
    const upload = vi.fn();
    render(<PlusMenu narrow={false} disabled={false} items={[{ id: 'attach', label: 'Прикрепить файл', disabled: true }, { id: 'poll', label: 'Создать опрос', disabled: false }]} onPick={pick} onUploadCommand={upload} />);
    const button = screen.getByRole('button', { name: 'Вложение и опрос' });
    button.focus();
    fireEvent.click(button);
    expect(button.getAttribute('aria-label')).toBe('Скрыть вложение и опрос');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Создать опрос' }));
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.click(button);
    fireEvent.click(screen.getByRole('button', { name: 'Создать опрос' }));
    expect(pick).toHaveBeenCalledWith('poll');
    expect(screen.queryByRole('group', { name: 'Дополнительные действия с сообщением' })).toBeNull();
    expect(document.activeElement).toBe(button);
    // jsdom lays nothing out: the shortcut's visibility check needs a box.
    vi.spyOn(button, 'getClientRects').mockReturnValue([{}] as unknown as DOMRectList);
    expect(pressMarked('upload')).toBe(true);
    expect([upload.mock.calls.length, pick.mock.calls.length]).toEqual([1, 1]);
    expect(screen.queryByRole('group', { name: 'Дополнительные действия с сообщением' })).toBeNull();
  });
});
