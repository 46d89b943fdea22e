import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setBotsEnabled } from '../../../services/session/featureFlags';
import { useSession } from '../../../services/session/useSession';
import { usePrivateReplyStore, type BotPrivateReply } from '../../../store/chat/privateReplies';
import { PrivateReplies } from './PrivateReplies';

const ME = '76561198000000001';
const reply = (id: string, name: string): BotPrivateReply => ({
  id,
  accountId: ME,
  guildId: 'g1',
  channelId: 'c1',
  interactionId: `i-${id}`,
  applicationId: 'a',
  installationId: 'n',
  installationVersion: 1,
  tokenVersion: 1,
  name,
  icon: null,
  body: { content: 'Ваш **счёт**: 3', cards: [{ title: 'Итог', description: '', fields: [] }], components: [] },
  deadline: Date.now() + 60_000,
});

beforeEach(() => {
  useSession.setState({ user: { steamId64: ME, name: 'Алиса' } as never });
  usePrivateReplyStore.setState({ byChannel: {}, ждут: [] });
  setBotsEnabled(true);
});
afterEach(() => {
  cleanup();
  setBotsEnabled(false);
});

describe('private bot replies above the composer', () => {
  it('shows each reply to this reader with its foot, drops it on "убрать", and tells who answered', () => {
    usePrivateReplyStore.setState({ byChannel: { c1: [reply('r1', 'Счётчик'), { ...reply('r2', 'Чужой'), accountId: 'someone-else' }] } });
    render(<PrivateReplies channelId="c1" />);
    const section = screen.getByRole('region', { name: 'Личный ответ: Счётчик' });
    expect(section.querySelector('strong')?.textContent).toBe('Счётчик');
    expect(section.textContent).toContain('Итог');
    expect(screen.queryByRole('region', { name: 'Личный ответ: Чужой' })).toBeNull();
    expect(screen.getByText(/Только вы видите это сообщение/)).toBeTruthy();
    act(() => usePrivateReplyStore.setState((state) => ({ byChannel: { c1: [...state.byChannel.c1, reply('r3', 'Погодник')] } })));
    expect(screen.getByText('Личный ответ от Погодник')).toBeTruthy();
    fireEvent.click(screen.getAllByRole('button', { name: 'убрать' })[0]);
    expect(screen.queryByRole('region', { name: 'Личный ответ: Счётчик' })).toBeNull();
  });

  it('a waiting interaction thinks, then, when slow, offers to drop it', () => {
    const waiting = { interactionId: 'i9', channelId: 'c1', accountId: ME, since: Date.now(), name: 'Погодник' };
    usePrivateReplyStore.setState({ ждут: [{ ...waiting, slow: false }] });
    const view = render(<PrivateReplies channelId="c1" />);
    expect(view.container.textContent).toContain('Погодник думает…');
    act(() => usePrivateReplyStore.setState({ ждут: [{ ...waiting, slow: true }] }));
    expect(view.container.textContent).toContain('Погодник пока не ответил');
    fireEvent.click(screen.getByRole('button', { name: 'убрать' }));
    expect(usePrivateReplyStore.getState().ждут).toEqual([]);
  });

  it('stays away while bot features are off', () => {
    setBotsEnabled(false);
    usePrivateReplyStore.setState({ byChannel: { c1: [reply('r1', 'Счётчик')] } });
    expect(render(<PrivateReplies channelId="c1" />).container.innerHTML).toBe('');
  });
});
