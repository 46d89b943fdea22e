import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { FeedHead } from './FeedHead';

afterEach(cleanup);

describe('the start of a conversation', () => {
  it.each([
    ['Вера Лунная', 'Это начало вашей переписки с Верой Лунной.'],
    ['ghost_42', 'Это начало вашей переписки с ghost_42.'],
  ])('names %s in the case the phrase takes', (name, opening) => {
    const { container } = render(<FeedHead state={{ kind: 'start', place: 'dm', name }} shelfRef={null} />);
    expect(container.querySelector('h3')!.textContent).toBe(name);
    expect(container.textContent).toContain(opening);
  });
});
