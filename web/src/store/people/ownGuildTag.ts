// The tag the signed-in person wears, once a choice of it is settled: their session record, their
// rows in conversations and, through the person changes, their row in the open server.
import { useSession } from '../../services/session/useSession';
import type { PublicGuildTag } from '../../shared/wire/guildTag';
import { inOneWrite } from '../core/useApp';
import { tellPersonChange } from './personChanges';
import { setPeople } from './setPeople';

export function wearOwnGuildTag(actor: string, tag: PublicGuildTag | null): void {
  const user = useSession.getState().user;
  if (!user || user.steamId64 !== actor) return;
  useSession.setState({ user: { ...user, guildTag: tag } });
  const patch = <T extends { steamId64: string }>(person: T): T => (person.steamId64 === actor ? { ...person, guildTag: tag } : person);
  inOneWrite(() => {
    setPeople((state) => ({ dms: state.dms.map((dm) => ({ ...dm, members: dm.members.map(patch) })) }));
    tellPersonChange({ id: actor, fields: { guildTag: tag } });
  });
}
