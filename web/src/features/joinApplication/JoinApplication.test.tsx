import { act, render, screen } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import * as api from '../../services/api/apiClient';
import { endEachTestSignedOut, signInForTests } from '../../services/session/signedInForTests';
import { JoinApplication } from './JoinApplication';

const IMG = '<img src=x onerror=alert(1)>';
const LINK = '<a href="javascript:alert(1)">правила</a>';

endEachTestSignedOut();

it('draws question prompts and choices holding markup as text', async () => {
  signInForTests();
  const questions = [
    { id: 'short', kind: 'short', prompt: `Кратко ${IMG}`, required: true },
    { id: 'long', kind: 'paragraph', prompt: `Подробно ${LINK}`, required: false },
    { id: 'pick', kind: 'choice', prompt: `Выбор ${IMG}`, required: true, multi: false, choices: [IMG, 'javascript:alert(1)'] },
  ];
  const request = vi.spyOn(api, 'запрос').mockResolvedValue({ ok: true, status: 200, json: async () => ({ guildId: 'g1', name: 'Кино', icon: null, mode: 'apply', rules: [], questions, request: null, member: false }), ждатьМс: 0, имяЗапроса: null, отказ: null });
  render(<JoinApplication guildId="g1" code={null} onClose={() => undefined} />);
  await act(async () => undefined);
  expect(request.mock.calls[0][0]).toBe('/api/guilds/g1/join-form');
  const dialog = screen.getByRole('dialog');
  for (const text of [`Кратко ${IMG} *`, `Подробно ${LINK} (необязательно)`, `Выбор ${IMG} *`]) expect(screen.getByText((_, node) => node?.tagName === 'LEGEND' && node.textContent === text)).toBeTruthy();
  expect(screen.getByRole('textbox', { name: `Кратко ${IMG}` })).toBeTruthy();
  expect(screen.getByRole('textbox', { name: `Подробно ${LINK}` })).toBeTruthy();
  expect(screen.getAllByRole('radio').map((radio) => radio.parentElement?.textContent)).toEqual([IMG, 'javascript:alert(1)']);
  expect(dialog.querySelector('img, a, script, [onerror], [href]')).toBeNull();
});
