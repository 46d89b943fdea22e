// @vitest-environment jsdom
// A channel's settings open on its webhooks for someone who manages only those, and the manager's
// unsaved edit holds the dialog as the overview's does.
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerChunk } from '../../../kit/chunks';
import { useSession } from '../../../services/session/useSession';
import { permMask } from '../../../shared/permissionBits';
import { ME, setupRestStub } from '../../../store/core/restStubForTests';
import { setApp } from '../../../store/core/useApp';
import type { WebhooksController, WebhooksManagerProps } from '../../bots';
import { ChannelSettingsModal } from './ChannelSettingsModal';

setupRestStub();

const shown = vi.hoisted(() => ({ props: [] as unknown[], save: 0 }));
const controller = (dirty: boolean): WebhooksController => ({
  dirty,
  saving: false,
  busy: false,
  alarm: 0,
  refusal: null,
  invalid: false,
  mayLeave: () => !dirty,
  save: async () => {
    shown.save += 1;
    return true;
  },
  reset: () => undefined,
});
function FakeManager(props: WebhooksManagerProps) {
  shown.props.push({ ...props, onDraftChange: undefined });
  return (
    <button type="button" onClick={() => props.onDraftChange?.(controller(true))}>
      Правка вебхука
    </button>
  );
}

const channel = { id: 'c1', guildId: 'g1', name: 'сборки', type: 'text', position: 0, categoryId: null, topic: null, private: true };
const HOOKS_ONLY = permMask('VIEW_CHANNEL', 'SEND_MESSAGES', 'MANAGE_WEBHOOKS');

function open(masks: { guild: number; channel: number }, bots: boolean) {
  useSession.setState({ user: { steamId64: ME, name: 'Алиса', avatar: null, status: 'online', settings: {}, ...(bots ? { bots: true } : {}) } as never });
  setApp({
    view: 'guild',
    guild: { id: 'g1', name: 'g1', icon: null, ownerId: 'someone', categories: [], channels: [channel], channelPerms: { c1: masks.channel }, members: [], roles: [], me: { permissions: masks.guild, topRole: 1, owner: false, roleIds: [] } } as never,
    currentGuildId: 'g1',
    currentChannelId: 'c1',
  });
  const onClose = vi.fn();
  render(<ChannelSettingsModal channelId="c1" onClose={onClose} />);
  return onClose;
}

beforeAll(() => registerChunk('вебхуки', async () => ({ WebhooksManager: FakeManager })));
beforeEach(() => {
  // The lazy page arrives on a real turn of the loop.
  vi.useRealTimers();
  // Reduced motion closes at once, so a refused close is told from a slow one.
  vi.stubGlobal('matchMedia', (query: string) => ({ matches: query.includes('reduce'), addEventListener: () => undefined, removeEventListener: () => undefined }));
  vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
  shown.props.length = 0;
  shown.save = 0;
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('the webhooks page of a channel’s settings', () => {
  it('opens first, alone, for one who manages only the channel’s webhooks, with the manager in channel mode', async () => {
    const onClose = open({ guild: permMask('VIEW_CHANNEL'), channel: HOOKS_ONLY }, true);
    await screen.findByRole('button', { name: 'Правка вебхука' });
    expect(shown.props[0]).toEqual({ mode: 'channel', guildId: 'g1', channelId: 'c1', privateChannel: true, onDraftChange: undefined });
    expect(screen.queryByText('Обзор')).toBeNull();
    expect(screen.queryByText('Не хватает прав для настроек канала.')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Закрыть' }));
    expect(onClose).toHaveBeenCalled();
  });

  it('holds the dialog while the manager has an unsaved edit and saves it from the bar', async () => {
    const onClose = open({ guild: permMask('VIEW_CHANNEL', 'MANAGE_CHANNELS'), channel: HOOKS_ONLY }, true);
    fireEvent.click(screen.getAllByText('Интеграции')[0]);
    fireEvent.click(await screen.findByRole('button', { name: 'Правка вебхука' }));
    fireEvent.click(screen.getByRole('button', { name: 'Сохранить изменения' }));
    expect(shown.save).toBe(1);
    fireEvent.click(screen.getByText('Обзор'));
    expect(screen.getByRole('button', { name: 'Правка вебхука' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Закрыть' }));
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    ['without the bots flag', HOOKS_ONLY, false],
    ['without the right to manage webhooks there', permMask('VIEW_CHANNEL', 'SEND_MESSAGES'), true],
  ])('is not offered %s', (_, mask, bots) => {
    open({ guild: permMask('VIEW_CHANNEL'), channel: mask }, bots);
    expect(screen.queryByText('Интеграции')).toBeNull();
    expect(screen.getByText('Не хватает прав для настроек канала.')).toBeTruthy();
  });
});
