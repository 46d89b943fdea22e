import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { Message } from '../../../store';
import { Feed } from '../../../store/chat';
import { initialAppState, setApp } from '../../../store/core/useApp';
import { closesBySwipe } from './edgeSwipe';
import { focusAfterThread } from './focusReturn';
import { spokenLine, useThreadAnnouncement } from './threadAnnouncer';

const ME = 'u1';
const message = (id: string, extra: Partial<Message> = {}): Message => ({ id, channelId: 't1', authorId: 'u2', authorName: 'Борис', content: 'привет', createdAt: '2026-01-01T00:00:00.000Z', attachments: [], replyTo: null, reactions: [], ...extra });
const feed = (...messages: Message[]) => act(() => setApp({ messages: { t1: Feed.of(messages) } }));

describe('the closing swipe of the thread sheet', () => {
  it.each([
    ['from the edge, 80 px right', { x: 10, y: 300 }, { x: 90, y: 320 }, true],
    ['from 24 px, far right', { x: 24, y: 300 }, { x: 300, y: 300 }, true],
    ['starting 25 px in', { x: 25, y: 300 }, { x: 200, y: 300 }, false],
    ['79 px only', { x: 0, y: 300 }, { x: 79, y: 300 }, false],
    ['more down than right', { x: 5, y: 100 }, { x: 100, y: 300 }, false],
    ['to the left', { x: 20, y: 300 }, { x: 0, y: 300 }, false],
  ])('%s', (_, start, end, closes) => {
    expect(closesBySwipe(start, end)).toBe(closes);
  });
});

describe('what screen readers hear of the thread', () => {
  afterEach(() => setApp(initialAppState()));

  it('the newest message by someone else, collapsed and cut; edits replace it, deletion clears it', () => {
    feed(message('100', { content: 'было до открытия' }));
    const { result } = renderHook(() => useThreadAnnouncement('t1', ME));
    expect(result.current).toBe('');
    feed(message('100'), message('101', { content: `  два\n\nслова  ${'я'.repeat(300)}` }));
    expect(result.current).toBe(`Борис: два слова ${'я'.repeat(190)}`);
    feed(message('100'), message('101', { content: 'исправлено' }));
    expect(result.current).toBe('Борис: исправлено');
    feed(message('100'), message('101', { content: 'исправлено' }), message('102', { authorId: ME, authorName: 'Алиса', content: 'моё' }));
    expect(result.current).toBe('Борис: исправлено');
    feed(message('100'), message('102', { authorId: ME, authorName: 'Алиса', content: 'моё' }));
    expect(result.current).toBe('');
  });

  it('a message id one digit longer is newer', () => {
    feed(message('99'));
    const { result } = renderHook(() => useThreadAnnouncement('t1', ME));
    feed(message('99'), message('100', { content: 'новое' }));
    expect(result.current).toBe(spokenLine({ authorName: 'Борис', content: 'новое' }));
  });
});

describe('focus after the thread panel closes', () => {
  afterEach(() => document.body.replaceChildren());

  function page(parts: { chip?: boolean; row?: boolean }) {
    document.body.innerHTML = `
      <nav>${parts.row ? '<div class="channel-row" data-ch-id="c1"><button data-nav="channel">общий</button></div>' : ''}</nav>
      <main class="main-column">${parts.chip ? '<button class="msg-thread" data-thread-id="t1">ветка</button>' : ''}
        <div class="composer-field"><textarea></textarea></div></main>`;
    // jsdom lays nothing out: everything here counts as on screen.
    for (const element of document.querySelectorAll<HTMLElement>('button, textarea')) element.getBoundingClientRect = () => ({ width: 10, height: 10, left: 0, top: 0, right: 10, bottom: 10 }) as DOMRect;
  }

  it.each([
    [{ chip: true, row: true }, 'msg-thread'],
    [{ row: true }, 'channel'],
    [{}, 'composer'],
  ])('goes to the first on screen of chip, channel row and composer: %o', (parts, expected) => {
    page(parts);
    focusAfterThread('t1', 'c1');
    const focused = document.activeElement as HTMLElement;
    expect(focused.tagName === 'TEXTAREA' ? 'composer' : focused.dataset.nav || focused.className).toBe(expected);
  });

  it('skips a chip that is off screen', () => {
    page({ chip: true, row: true });
    document.querySelector<HTMLElement>('.msg-thread')!.getBoundingClientRect = () => ({ width: 10, height: 10, left: 0, top: -50, right: 10, bottom: -40 }) as DOMRect;
    focusAfterThread('t1', 'c1');
    expect((document.activeElement as HTMLElement).dataset.nav).toBe('channel');
  });
});
