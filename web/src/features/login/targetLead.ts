// The lead of the sign-in screens: where the person returns once inside.
import { initialTarget } from '../../services/session/initialTarget';
import { inviteFromPath } from '../../services/session/pendingInvite';
import { placeFromPath } from '../../services/session/placeMemory';
import { profileIdFromPath } from '../../services/session/profileMemory';

function returnPhrase(target: string): string | null {
  const invite = inviteFromPath(target);
  if (invite) return invite.вид === 'сервер' ? ' вернём вас к приглашению на сервер.' : ' вернём вас к приглашению в группу.';
  const place = placeFromPath(target);
  if (place && 'eventId' in place) return ' вернём вас к мероприятию по ссылке.';
  if (profileIdFromPath(target)) return ' откроем профиль по ссылке.';
  return null;
}

export function targetLead(kind: 'signin' | 'register', pathname = location.pathname, search = location.search): string {
  const phrase = returnPhrase(initialTarget(pathname, search));
  if (phrase) return (kind === 'signin' ? 'После входа' : 'После регистрации') + phrase;
  return kind === 'signin' ? 'Рады снова вас слышать.' : 'Минута — и вы в своём голосовом канале.';
}
