import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { RowBoundary } from './RowBoundary';

afterEach(cleanup);

function Row({ message }: { message: { text: string; poll?: unknown } }) {
  if (message.poll !== undefined) (message.poll as { options: string[] }).options.map((option) => option);
  return <p>{message.text}</p>;
}

it('a row that fails to draw stays a note in its place, and a new record of it draws again', () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  const broken = { text: 'опрос', poll: { options: 'не список' } as unknown };
  const rows = (second: { text: string; poll?: unknown }) =>
    [{ text: 'первое' }, second, { text: 'третье' }].map((message, at) => (
      <RowBoundary key={at} message={message}>
        <Row message={message} />
      </RowBoundary>
    ));
  const view = render(<>{rows(broken)}</>);
  expect(screen.getAllByText(/первое|третье/)).toHaveLength(2);
  expect(screen.getByRole('note').textContent).toBe('Это сообщение не удалось показать');
  view.rerender(<>{rows({ text: 'опрос', poll: { options: ['да'] } })}</>);
  expect(screen.queryByRole('note')).toBeNull();
  expect(screen.getByText('опрос')).toBeTruthy();
  vi.restoreAllMocks();
});
