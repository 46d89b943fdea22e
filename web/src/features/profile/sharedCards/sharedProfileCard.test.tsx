// @vitest-environment jsdom
// Shared cards on screen: the person drawn from the batch answer, and after a refusal without a wait
// every card says the reads are held, with its retry disabled.
import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { endEachTestSignedOut, signInForTests } from '../../../services/session/signedInForTests';
import { SharedProfileCard } from './SharedProfileCard';

endEachTestSignedOut();
const id = (n: number) => `76561198${String(n).padStart(9, '0')}`;
const user = (n: number) => ({ steamId64: id(n), name: `<img src=x onerror=alert(${n})>`, avatar: null, username: null, frame: null, nameStyle: null, badge: null, guildTag: null });

describe('shared profile cards', () => {
  it('draws the batch answer as text, then holds reads after a 429', async () => {
    signInForTests();
    const posts: unknown[] = [];
    vi.stubGlobal('fetch', async (_url: string, init: RequestInit) => {
      const { ids } = JSON.parse(init.body as string) as { ids: string[] };
      posts.push(ids);
      if (posts.length > 1) return new Response(JSON.stringify({ error: 'too-fast' }), { status: 429 });
      const cards = ids.map((one) => ({ id: one, state: 'full', user: user(Number(one.slice(-2))), mutual: { friends: 2, guilds: 5 }, appearance: { banner: null, bannerColor: '#223344', profileBg: null, profileEffect: null, profileFrame: null } }));
      return new Response(JSON.stringify({ cards }), { status: 200 });
    });
    render(<>{[1, 2].map((n) => <SharedProfileCard key={n} id={id(n)} pending={false} />)}</>);
    expect(await screen.findByText('<img src=x onerror=alert(1)>')).toBeTruthy();
    expect(screen.getAllByText('2 общих друга · 5 общих серверов')).toHaveLength(2);
    expect(posts).toEqual([[id(1), id(2)]]);
    render(<SharedProfileCard id={id(3)} pending={false} />);
    expect(await screen.findByText('Загрузка временно ограничена. Попробуйте немного позже.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Попробовать ещё раз' })).toHaveProperty('disabled', true);
    expect(document.querySelector('img[src="x"]')).toBeNull();
  });
});
