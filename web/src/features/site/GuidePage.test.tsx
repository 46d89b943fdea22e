import { cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { loadGuide } from './guideModules';
import { GuidePage } from './GuidePage';

afterEach(cleanup);

const links = (list: HTMLElement) => within(list).getAllByRole('link').map((link) => link.getAttribute('href'));

describe('GuidePage', () => {
  it('a game page: breadcrumb, the default date and the related list led by the games page', async () => {
    render(<GuidePage guide={await loadGuide('/golosovoy-chat-dlya-cs2')} />);
    const crumbs = screen.getByRole('navigation', { name: 'Вы здесь' });
    expect(within(crumbs).getAllByRole('listitem').map((item) => item.textContent)).toEqual(['QUORIN', 'Голосовой чат для игр', 'CS2']);
    expect(within(crumbs).getByText('CS2').getAttribute('aria-current')).toBe('page');
    const updated = screen.getByText('17 октября 2026');
    expect(updated.closest('p')?.textContent).toBe('Обновлено 17 октября 2026');
    expect(updated.getAttribute('datetime')).toBe('2026-10-17');
    const related = screen.getByRole('heading', { name: 'Читайте также' }).parentElement!.querySelector('ul')!;
    expect(links(related)).toEqual(['/golosovoy-chat-dlya-igr', '/golosovoy-chat-dlya-dota-2', '/golosovoy-chat-dlya-rust', '/golosovoy-chat-dlya-pubg', '/golosovoy-chat-dlya-roblox']);
    expect(screen.queryByText(/^Источник/)).toBeNull();
  });

  it('a topic page relates to the five other topic pages and its templates leave out the blank one', async () => {
    render(<GuidePage guide={await loadGuide('/server-dlya-druzey')} />);
    expect(screen.queryByRole('navigation', { name: 'Вы здесь' })).toBeNull();
    const related = screen.getByRole('heading', { name: 'Читайте также' }).parentElement!.querySelector('ul')!;
    expect(links(related)).toEqual(['/esli-chat-perestal-rabotat', '/kak-vybrat-golosovoy-chat', '/sravnenie-golosovyh-chatov', '/golosovoy-chat-dlya-igr', '/o-quorin']);
    expect(screen.queryByRole('list', { name: 'Каналы шаблона «Свой шаблон»' })).toBeNull();
    expect(within(screen.getByRole('list', { name: 'Каналы шаблона «Игры»' })).getAllByLabelText('голосовой').length).toBeGreaterThan(0);
  });

  it('a later date reads as written, and the contents end with the questions', async () => {
    render(<GuidePage guide={await loadGuide('/o-quorin')} />);
    expect(screen.getByText('28 ноября 2026').getAttribute('datetime')).toBe('2026-11-28');
    const toc = screen.getByRole('navigation', { name: 'На этой странице' });
    expect(links(toc).at(-1)).toBe('#gd-faq');
  });
});
