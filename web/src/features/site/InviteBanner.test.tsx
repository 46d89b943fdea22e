import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { forgetPendingInvite, rememberInvite } from '../../services/session/pendingInvite';
import { InviteBanner } from './InviteBanner';
import { InviteName } from './InvitePieces';
import { LandingInviteSlot } from './LandingInviteSlot';
import { previewInitial, readInvitePreview } from './invitePreview';

function answer(status: number, body: unknown): string[] {
  const asked: string[] = [];
  vi.stubGlobal('fetch', async (url: string) => {
    asked.push(String(url));
    return new Response(JSON.stringify(body), { status, headers: { 'content-type': 'application/json' } });
  });
  return asked;
}

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  forgetPendingInvite();
  history.replaceState(null, '', '/');
});

describe('invite preview', () => {
  it.each([
    ['a full answer', { name: 'Клуб', icon: '/i.png', badge: 'партнёр', members: 3 }, { name: 'Клуб', icon: '/i.png', badge: 'партнёр', members: 3 }],
    ['bad side fields dropped', { name: 'Клуб', icon: 5, badge: [], members: -1 }, { name: 'Клуб', icon: null, badge: null, members: null }],
    ['no name', { icon: '/i.png', members: 3 }, null],
    ['a name that is no string', { name: 7, members: 3 }, null],
    ['no object', 'Клуб', null],
  ])('%s', (_name, body, expected) => {
    expect(readInvitePreview(body)).toEqual(expected);
  });

  it.each([
    ['клуб', 'К'],
    ['  ёлка', 'Ё'],
    ['😀 smile', '😀'],
    ['', '•'],
    ['   ', '•'],
  ])('the initial of %j is %s', (name, initial) => {
    expect(previewInitial(name)).toBe(initial);
  });
});

describe('invite banner', () => {
  it('names the guild of an invite remembered in this browser, asking its preview once', async () => {
    rememberInvite({ код: 'AbCd 12', вид: 'сервер' });
    const asked = answer(200, { name: 'Клуб', icon: null, badge: null, members: 21 });
    const { container } = render(<InviteBanner />);
    expect(await screen.findByText('Клуб')).toBeTruthy();
    expect(container.textContent).toBe('КВас пригласили вКлуб21 участник');
    expect(asked).toEqual(['/api/invite-preview/AbCd%2012']);
  });

  it('takes the invite of the path itself over a remembered one', async () => {
    rememberInvite({ код: 'Old12345', вид: 'сервер' });
    history.replaceState(null, '', '/invite/AbCd1234');
    const asked = answer(200, { name: 'Клуб', members: 2 });
    render(<InviteBanner />);
    expect(await screen.findByText('2 участника')).toBeTruthy();
    expect(asked).toEqual(['/api/invite-preview/AbCd1234']);
  });

  it.each([
    ['a refusal', 404, { error: 'not-found' }],
    ['an answer without a name', 200, { members: 5 }],
  ])('shows nothing on %s', async (_name, status, body) => {
    rememberInvite({ код: 'AbCd1234', вид: 'сервер' });
    const asked = answer(status, body);
    const { container } = render(<InviteBanner />);
    await waitFor(() => expect(asked).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(container.innerHTML).toBe('');
  });

  it('shows nothing and asks nothing for a group invite or none', () => {
    const asked = answer(200, { name: 'Клуб', members: 2 });
    rememberInvite({ код: 'grp1', вид: 'группа' });
    expect(render(<LandingInviteSlot />).container.innerHTML).toBe('');
    forgetPendingInvite();
    expect(render(<InviteBanner />).container.innerHTML).toBe('');
    expect(asked).toEqual([]);
  });

  it('the landing loads the banner for a guild invite', async () => {
    history.replaceState(null, '', '/invite/AbCd1234');
    answer(200, { name: 'Клуб', members: 5, badge: 'партнёр' });
    render(<LandingInviteSlot />);
    expect(await screen.findByRole('complementary', { name: 'Приглашение' })).toBeTruthy();
    expect(screen.getByText('5 участников')).toBeTruthy();
  });
});

describe('an invite card', () => {
  it('draws the guild marks as badges, never as picture addresses', () => {
    const { container } = render(<InviteName icon={null} name="Клуб" badge="партнёр" />);
    expect(container.querySelectorAll('.badge-row > *')).toHaveLength(1);
    expect(container.querySelector('img')).toBeNull();
  });
});
