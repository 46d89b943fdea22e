import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as api from '../../../services/api/apiClient';
import { endEachTestSignedOut, signInForTests } from '../../../services/session/signedInForTests';
import { useSession } from '../../../services/session/useSession';
import { SAVE_TEXTS, useApp } from '../../../store';
import { resetMutes } from '../../../store/chat/mutes';
import { resetSettingsSync } from '../../../store/session/settingsSync';
import { GuildNotifySettings, NOTIFY_TEXTS } from './GuildNotifySettings';
import { GuildPrivacy } from './GuildPrivacy';

const answer = (status: number, body: unknown): api.RequestOutcome => ({ ok: status < 300, status, json: async () => body, ждатьМс: 0, имяЗапроса: null, отказ: status >= 400 ? (body as Record<string, unknown>) : null });
const settle = () => act(async () => undefined);
endEachTestSignedOut();
afterEach(() => {
  resetMutes();
  resetSettingsSync();
});

describe('the notification dialog', () => {
  const channels = [{ id: 'c1', name: 'общий', type: 'text', position: 0 }];

  // The service's answer carries no rule: the dialog trusts only the rule the store holds afterwards.
  it.each([
    ['a confirmed rule', (): api.RequestOutcome => answer(200, { ok: true }), 'all', null],
    ['a refusal, which rolls the rule back', (): api.RequestOutcome => answer(403, { error: 'forbidden' }), undefined, NOTIFY_TEXTS.unconfirmed],
    [
      'an answer while another device set another rule for that channel',
      (): api.RequestOutcome => (useApp.setState({ mutes: { c1: null }, muteLevels: { c1: 'none' } }), answer(200, { ok: true })),
      'none',
      NOTIFY_TEXTS.unconfirmed,
    ],
  ])('takes "Все сообщения" after %s', async (_name, reply, stored, warning) => {
    signInForTests();
    useApp.setState({ guild: { id: 'g1', name: 'Кино', defaultNotificationLevel: 'all' } as never, guilds: [], mutes: {}, muteLevels: {} });
    const request = vi.spyOn(api, 'запрос').mockImplementation(async () => reply());
    render(<GuildNotifySettings guildId="g1" channels={channels} categories={[]} onClose={() => undefined} />);
    const row = screen.getByText('общий').closest('.notify-row') as HTMLElement;
    fireEvent.click(within(row).getByRole('radio', { name: /Все сообщения/ }));
    await settle();
    expect(JSON.parse(String(request.mock.calls[0][1]?.body))).toEqual({ targetId: 'c1', until: null, level: 'all' });
    expect(useApp.getState().muteLevels.c1).toBe(stored);
    expect(screen.queryByRole('alert')?.textContent ?? null).toBe(warning);
  });
});

describe('the privacy dialog', () => {
  it.each([
    ['confirming the list with this server', { dmClosedGuilds: ['g1'] }, ['g1'], null],
    ['naming another server than the one added', { dmClosedGuilds: ['g2'] }, ['g2'], 'Не удалось сохранить — настройка осталась прежней.'],
    ['confirming another setting than the one sent', { dmFrom: 'everyone' }, ['g1'], SAVE_TEXTS.unknown],
  ])('treats an answer %s', async (_name, body, stored, warning) => {
    signInForTests({ dmClosedGuilds: [], dmFrom: 'everyone' });
    const request = vi.spyOn(api, 'запрос').mockResolvedValue(answer(200, body));
    render(<GuildPrivacy guildId="g1" guildName="Кино" onClose={() => undefined} />);
    fireEvent.click(screen.getByRole('switch'));
    await settle();
    expect(JSON.parse(String(request.mock.calls[0][1]?.body))).toEqual({ dmClosedGuilds: ['g1'] });
    expect((useSession.getState().user?.settings as Record<string, unknown>).dmClosedGuilds).toEqual(stored);
    expect(screen.queryByRole('alert')?.textContent ?? null).toBe(warning);
  });
});
