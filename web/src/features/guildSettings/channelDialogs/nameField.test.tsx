import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NameField } from './NameField';

// The picker offers one ordinary emoji and one of the server's own, drawn as a picture.
vi.mock('../../../kit/chunks', () => ({
  chunkPart: () =>
    function Picker({ onPick }: { onPick(code: string): void }) {
      return (
        <div>
          <button type="button" onClick={() => onPick('🎲')}>кость</button>
          <button type="button" onClick={() => onPick('<:kot:123456789>')}>кот сервера</button>
        </div>
      );
    },
}));

afterEach(cleanup);

describe('the name field icon chooser', () => {
  it.each([
    ['кость', [['🎲 игры']]],
    ['кот сервера', []],
  ])('choosing "%s" changes the name to %j', (choice, changes) => {
    const onChange = vi.fn();
    render(<NameField label="Название раздела" chooser="Выбрать значок раздела" value="🎮 игры" onChange={onChange} />);
    fireEvent.click(screen.getByRole('button', { name: 'Выбрать значок раздела' }));
    fireEvent.click(screen.getByRole('button', { name: choice }));
    expect(onChange.mock.calls).toEqual(changes);
  });

  it('takes the icon off and leaves the name', () => {
    const onChange = vi.fn();
    render(<NameField label="Название раздела" chooser="Выбрать значок раздела" value="🎮 игры" onChange={onChange} />);
    expect((screen.getByLabelText('Название раздела') as HTMLInputElement).value).toBe('🎮 игры');
    fireEvent.click(screen.getByRole('button', { name: 'Убрать значок' }));
    expect(onChange).toHaveBeenCalledWith('игры');
  });
});
