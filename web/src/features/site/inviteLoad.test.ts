// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { inviteAddress, readInviteCard } from './inviteLoad';

describe('invite card', () => {
  it('asks the guest preview or the full record, with the appearance for servers', () => {
    expect(inviteAddress('AbCd1234', 'сервер', true)).toBe('/api/invite-preview/AbCd1234?appearance=1');
    expect(inviteAddress('AbCd1234', 'сервер', false)).toBe('/api/invites/AbCd1234?appearance=1');
    expect(inviteAddress('g 1', 'группа', true)).toBe('/api/dm-invite-preview/g%201');
    expect(inviteAddress('g1', 'группа', false)).toBe('/api/dm-invites/g1');
  });

  it('reads a card, falling back where fields are missing or out of range', () => {
    const read = readInviteCard('AbCd1234', 'сервер', { name: '  ', members: 5, online: 9, inviter: { name: 'Алиса', avatar: null }, tag: 7 });
    expect(read).toMatchObject({ card: { id: 'AbCd1234', name: 'Сервер', members: 5, online: null, inviter: { name: 'Алиса' }, tag: null } });
    expect(readInviteCard('c', 'группа', { name: null, members: 2, online: 1 })).toMatchObject({ card: { name: 'Групповая переписка', online: 1 } });
  });

  it.each([
    [{ name: 'x' }, 'Не удалось загрузить приглашение. Попробуйте ещё раз.'],
    [{ name: 'x', members: -1 }, 'Не удалось загрузить приглашение. Попробуйте ещё раз.'],
    [{ name: 5, members: 1 }, 'Не удалось загрузить приглашение. Попробуйте ещё раз.'],
    [null, 'Не удалось загрузить приглашение. Попробуйте ещё раз.'],
    [{ name: 'x', members: 1, appearance: { accent: 'red' } }, 'Не удалось проверить оформление приглашения. Повторите загрузку.'],
  ])('refuses %j', (body, failure) => {
    expect(readInviteCard('c', 'сервер', body)).toEqual({ failure, retryable: true });
  });
});
