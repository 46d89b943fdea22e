// A person's name takes the colour of the highest role they hold that has one.
import type { CustomRole } from './wire/guilds';
import type { Member } from './wire/people';

export function topColour(member: Pick<Member, 'roleIds'>, roles: readonly CustomRole[]): string | null {
  const held = new Set(member.roleIds ?? []);
  let best: CustomRole | null = null;
  for (const role of roles) if (role.color && held.has(role.id) && (!best || role.position > best.position)) best = role;
  return best?.color ?? null;
}
