// A member row opens the person's profile card beside itself.
import type { MouseEvent } from 'react';
import * as store from '../../store';

export function openMemberProfile(event: MouseEvent<HTMLElement>, member: { steamId64: string; name: string; avatar: string | null }, guildId?: string | null): void {
  const rect = event.currentTarget.getBoundingClientRect();
  store.openProfile({ steamId64: member.steamId64, name: member.name, avatar: member.avatar, ...(guildId === undefined ? {} : { guildId }) }, { x: rect.x, y: rect.y, w: rect.width, h: rect.height });
}
