import { act, render, screen } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import * as api from '../../../services/api/apiClient';
import { endEachTestSignedOut, signInForTests } from '../../../services/session/signedInForTests';
import { JoinRequestsPanel } from './JoinRequestsPanel';

const IMG = '<img src=x onerror=alert(1)>';
const LINK = '<a href="javascript:alert(1)">сайт</a>';

endEachTestSignedOut();

it('draws the questions and answers of an application as text', async () => {
  signInForTests();
  const row = {
    id: 'r1',
    userId: 'u2',
    name: 'Боря',
    avatar: null,
    accountCreatedAt: null,
    createdAt: '2026-12-18T10:00:00.000Z',
    status: 'pending',
    reason: null,
    answers: [
      { prompt: `О себе ${IMG}`, answer: 'javascript:alert(1)' },
      { prompt: `Сайт ${LINK}`, answer: IMG },
    ],
  };
  const request = vi.spyOn(api, 'запрос').mockResolvedValue({ ok: true, status: 200, json: async () => ({ requests: [row], pending: 1 }), ждатьМс: 0, имяЗапроса: null, отказ: null });
  render(<JoinRequestsPanel guildId="g1" />);
  await act(async () => undefined);
  expect(request.mock.calls[0][0]).toBe('/api/guilds/g1/join-requests?status=pending');
  const answers = screen.getByRole('article', { name: 'Боря' }).querySelector('.jr-answers') as HTMLElement;
  expect([...answers.querySelectorAll('dt, dd')].map((node) => node.textContent)).toEqual([`О себе ${IMG}`, 'javascript:alert(1)', `Сайт ${LINK}`, IMG]);
  expect(answers.querySelector('*:not(div, dt, dd)')).toBeNull();
  expect(document.querySelector('img, a, script, [onerror], [href]')).toBeNull();
});
