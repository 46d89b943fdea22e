// What the frames about people change: presence and activity, friends and requests, profiles and
// the conversations list.
import { безПустогоВКадре } from '../../shared/wire/slim';
import { useSession } from '../../services/session/useSession';
import { me } from '../core/currentUser';
import { inOneWrite, writableCopy } from '../core/useApp';
import { moveTo } from '../view';
import { rememberLook } from './lookCaches';
import { pinSavePending, acceptDmSync } from './social';
import { setPeople } from './setPeople';
import { onFrames, type FrameBody, type FrameHandler } from '../core/frames';
import { writeToJournal } from './dmJournal';
import { tellPersonChange } from './personChanges';
import { saveList } from '../core/savedLists';
import { STORAGE_KEYS } from '../../shared/storageKeys';

const str = (value: unknown): value is string => typeof value === 'string';
const obj = (value: unknown): value is FrameBody => value !== null && typeof value === 'object' && !Array.isArray(value);

const presenceWatchers = new Set<(userIds: readonly string[]) => void>();

/** Hears whose presence a frame changes, before the store takes it (a guild load in flight keeps them). */
export function watchPresenceChanges(watcher: (userIds: readonly string[]) => void): void {
  presenceWatchers.add(watcher);
}

function onPresence(records: FrameBody[]): void {
  const userIds = records.flatMap((record) => (str(record.userId) ? [record.userId] : []));
  for (const watcher of presenceWatchers) watcher(userIds);
  setPeople((state) => {
    // A burst of presence frames into a large server copies its maps once, not once a frame.
    const presence = writableCopy(state.presence);
    const activity = writableCopy(state.activity);
    for (const record of records) {
      if (!str(record.userId)) continue;
      const online = record.online === true;
      presence[record.userId] = online;
      if (!online) delete activity[record.userId];
      else {
        const known = activity[record.userId] ?? {};
        const next = { ...known };
        for (const key of ['idle', 'game', 'games', 'manual', 'custom', 'voice', 'voiceKind']) if (record[key] !== undefined) next[key] = record[key];
        if (record.idle === undefined) next.idle = false;
        activity[record.userId] = next;
      }
    }
    return { presence, activity };
  });
}
export function применитьДельтуДрузей(delta: FrameBody): void {
  setPeople((state) => {
    const touched = new Set<string>();
    const idOf = (person: unknown) => (obj(person) && str(person.steamId64) ? person.steamId64 : null);
    for (const key of ['friends', 'incoming', 'outgoing'] as const) for (const person of (Array.isArray(delta[key]) ? delta[key] : []) as FrameBody[]) {
      const id = idOf(person);
      if (id) touched.add(id);
    }
    const removals = (Array.isArray(delta.remove) ? delta.remove : []) as FrameBody[];
    for (const entry of removals) if (str(entry.id)) touched.add(entry.id);
    const strip = (list: Record<string, unknown>[]) => list.filter((person) => !touched.has(idOf(person) ?? ''));
    const given = (key: string) => ((Array.isArray(delta[key]) ? delta[key] : []) as FrameBody[]).filter((person) => idOf(person));
    const friendsGiven = given('friends');
    const friends = state.friends.map((friend) => friendsGiven.find((person) => idOf(person) === idOf(friend)) ?? friend).filter((friend) => !removals.some((entry) => entry.id === idOf(friend)) && (!touched.has(idOf(friend) ?? '') || friendsGiven.some((person) => idOf(person) === idOf(friend))));
    for (const person of friendsGiven) if (!friends.some((friend) => idOf(friend) === idOf(person))) friends.push(person);
    const incoming = [...given('incoming'), ...strip(state.incoming)];
    const outgoing = [...given('outgoing'), ...strip(state.outgoing)];
    const removedIncoming = removals.filter((entry) => entry.from === 'incoming' && state.incoming.some((person) => idOf(person) === entry.id)).length;
    const takeTotal = typeof delta.incomingTotal === 'number' && typeof delta.incomingTotalT === 'number' && delta.incomingTotalT >= state.incomingTotalT;
    const newIncoming = given('incoming').filter((person) => !state.incoming.some((known) => idOf(known) === idOf(person))).length;
    return {
      friends,
      incoming,
      outgoing,
      incomingTotal: takeTotal ? (delta.incomingTotal as number) : Math.max(0, state.incomingTotal + newIncoming - removedIncoming),
      incomingTotalT: takeTotal ? (delta.incomingTotalT as number) : state.incomingTotalT,
    };
  });
}
function removeDm(id: string): void {
  inOneWrite(() => {
    setPeople((state) => ({ dms: state.dms.filter((dm) => dm.id !== id) }));
    moveTo((state) => (state.currentDmId === id ? { currentDmId: null, view: 'home' } : {}));
  });
}

const PEOPLE_LIST_FRAMES: Record<string, FrameHandler> = {
  'dm:sync': () => acceptDmSync(),
  presence: (d) => onPresence([безПустогоВКадре('presence', d)]),
  'presence:check': (d) => {
    if (Array.isArray(d.offline)) onPresence(d.offline.filter(str).map((userId) => ({ userId, online: false })));
  },
  'presence:snapshot': (d) => {
    if (Array.isArray(d.users)) onPresence(d.users.filter(obj));
  },
  'friends:sync': (d) => {
    if (obj(d.delta)) применитьДельтуДрузей(d.delta);
  },
  'friend:nickname': (d) => {
    if (!str(d.userId)) return;
    setPeople((state) => {
      const friendNicknames = { ...state.friendNicknames };
      if (str(d.nickname) && d.nickname !== '') friendNicknames[d.userId as string] = d.nickname;
      else delete friendNicknames[d.userId as string];
      return { friendNicknames };
    });
  },
  'user:update': (d) => {
    if (!str(d.userId)) return;
    const id = d.userId;
    rememberLook(id, d);
    const fields: FrameBody = {};
    for (const key of ['name', 'avatar', 'frame', 'nameplate', 'nameStyle', 'badge']) if (d[key] !== undefined) fields[key] = d[key];
    const session = useSession.getState();
    if (session.user?.steamId64 === id) {
      const next = { ...session.user };
      if (str(d.name) && d.name !== '') next.name = d.name;
      if (d.avatar !== undefined) next.avatar = d.avatar as string | null;
      useSession.setState({ user: next });
    }
    const patchPerson = <T extends Record<string, unknown>>(person: T): T => (person.steamId64 === id ? { ...person, ...fields } : person);
    inOneWrite(() => {
      setPeople((state) => ({
        friends: state.friends.map(patchPerson),
        incoming: state.incoming.map(patchPerson),
        outgoing: state.outgoing.map(patchPerson),
        dms: state.dms.map((dm) => ({ ...dm, members: dm.members.map(patchPerson) })),
      }));
      tellPersonChange({ id, fields });
    });
  },
  'dm:left': (d) => {
    if (!str(d.id) || !str(d.userId) || d.userId === me()?.steamId64) return;
    writeToJournal('left', d);
    setPeople((state) => ({
      dms: state.dms.map((dm) => (dm.id === d.id ? { ...dm, members: dm.members.filter((member) => member.steamId64 !== d.userId), ...(str(d.createdBy) ? { createdBy: d.createdBy } : {}) } : dm)),
    }));
  },
  'dm:owner': (d) => {
    writeToJournal('owner', d);
    if (str(d.id) && str(d.createdBy)) setPeople((state) => ({ dms: state.dms.map((dm) => (dm.id === d.id ? { ...dm, createdBy: d.createdBy as string } : dm)) }));
  },
  'dm:gone': (d) => {
    writeToJournal('gone', d);
    if (str(d.id)) removeDm(d.id);
  },
  'dm:order': (d) => saveList(STORAGE_KEYS.dmOrder, d.order, (dmOrder) => setPeople({ dmOrder })),
  // The user's own pending save of pins or collapsed categories wins over an echo of an older state.
  'dm:pins': (d) => {
    if (!pinSavePending()) saveList(STORAGE_KEYS.dmPins, d.pins, (dmPins) => setPeople({ dmPins }));
  },
};

export const installPeopleListFrames = (): void => onFrames(PEOPLE_LIST_FRAMES);
