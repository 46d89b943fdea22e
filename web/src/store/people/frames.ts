// Frames about people that the dispatcher hands here: who shows activity, blocks and ignores synced
// elsewhere, changed profiles, friend requests and acceptances, and personal notes.
import { invalidateProfiles } from '../../services/cache/profileReadings';
import { useSession } from '../../services/session/useSession';
import { безПустогоВКадре } from '../../shared/wire/slim';
import { loadBlocks, loadIgnores } from './groupActions';
import { me } from '../core/currentUser';
import { openProfile } from '../view';
import { isIgnored } from './social';
import { showSystemNotice } from '../core/systemNotice';
import { passUserNote } from './userNotes';
import { setPeople } from './setPeople';
import { onFrames, type RawFrameHandler, type FrameBody } from '../core/frames';

const str = (value: unknown): value is string => typeof value === 'string' && value !== '';
const obj = (value: unknown): value is FrameBody => !!value && typeof value === 'object' && !Array.isArray(value);

function friendNotice(type: 'friend:request' | 'friend:accept', d: unknown): void {
  if (!obj(d)) return;
  const from = безПустогоВКадре(type, d).from;
  if (!obj(from)) return;
  const id = str(from.steamId64) ? from.steamId64 : str(from.id) ? from.id : null;
  if (!id || !str(from.name) || isIgnored(id) || useSession.getState().user?.status === 'dnd') return;
  const name = from.name;
  const avatar = str(from.avatar) ? from.avatar : null;
  showSystemNotice(name, type === 'friend:request' ? 'Заявка в друзья' : 'Теперь вы друзья', {
    tag: `friend:${id}`,
    icon: avatar,
    url: '/channels/@me',
    onClick: () => void openProfile({ steamId64: id, name, avatar }),
  });
}

/** Handlers that take the frame's body as it came (`profile:changed` carries a bare id). */
const PEOPLE_FRAMES: Record<string, RawFrameHandler> = {
  'active:seen': (d) => {
    if (!obj(d) || !str(d.userId)) return;
    const userId = d.userId;
    setPeople((state) => {
      if (!state.активныеРазрешили) return {};
      const allowed = new Set(state.активныеРазрешили);
      if (d.visible === true) allowed.add(userId);
      else allowed.delete(userId);
      return { активныеРазрешили: allowed };
    });
  },
  'blocks:sync': () => {
    void loadBlocks();
    invalidateProfiles();
  },
  'ignores:sync': () => void loadIgnores(),
  'profile:changed': (d) => {
    if (str(d)) invalidateProfiles(d);
  },
  'friend:request': (d) => friendNotice('friend:request', d),
  'friend:accept': (d) => friendNotice('friend:accept', d),
  'user:note': (d) => {
    if (obj(d) && str(d.userId) && typeof d.note === 'string' && me()) passUserNote(d.userId, d.note);
  },
};

export const installPeopleFrames = (): void => onFrames(PEOPLE_FRAMES);
