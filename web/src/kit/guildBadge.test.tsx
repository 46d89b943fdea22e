import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { initialAppState, useApp } from '../store/core/useApp';
import type { GuildDetail, GuildSummary } from '../shared/wire/guilds';
import { GuildBadgeInline, guildBadgeKey } from './BotTag';

const summary = (id: string, badge: string | null): GuildSummary => ({ id, name: `Сервер ${id}`, icon: null, ownerId: 'u1', badge });

afterEach(() => {
  cleanup();
  useApp.setState(initialAppState());
});

describe('guild badge lookups', () => {
  const guilds = [summary('g1', 'партнёр'), summary('g2', null)];
  it.each([
    ['the open guild wins over its stale list entry', { ...summary('g1', 'официальный') } as GuildDetail, 'g1', 'официальный'],
    ['another guild is read from the list', { ...summary('g1', 'официальный') } as GuildDetail, 'g2', null],
    ['with no open guild the list answers', null, 'g1', 'партнёр'],
    ['an unknown guild has no badge', null, 'g9', null],
  ])('%s', (_name, guild, guildId, expected) => {
    expect(guildBadgeKey({ guild, guilds }, guildId)).toBe(expected);
  });

  it('the inline mark is a space and the guild badges only, and nothing without one', () => {
    useApp.setState({ guilds: [summary('g1', 'партнёр,команда'), summary('g2', 'команда')] });
    const { container } = render(
      <p>
        <span data-guild="g1">Клуб<GuildBadgeInline guildId="g1" /></span>
        <span data-guild="g2">Тихий<GuildBadgeInline guildId="g2" /></span>
      </p>,
    );
    const [first, second] = container.querySelectorAll('span[data-guild]');
    expect(first.textContent).toBe('Клуб ');
    expect([...first.querySelectorAll('[role="img"]')].map((mark) => mark.getAttribute('aria-label'))).toEqual(['Партнёр']);
    expect(second.innerHTML).toBe('Тихий');
  });
});
