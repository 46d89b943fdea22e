// Beside the friends page: what friends and contacts are doing now, the voice rooms they sit in
// (with a way in) and the games they play.
import { useMemo } from 'react';
import { Avatar } from '../../kit/Avatar';
import { friendsActivity, type GameActivity, type Person, type VoiceActivity } from '../../kit/friendsActivity';
import { GamePicture } from '../../kit/GamePicture';
import { PlayTimer } from '../../kit/PlayTimer';
import { useSession } from '../../services/session/useSession';
import * as store from '../../store';
import { useVoice } from '../../store/voice';
import { joinVoice } from '../channels';
import { peopleNames, placeLine, roomButton, roomPeopleNames, whereWords } from './activityTexts';

const FACES = 3;

function Faces({ people }: { people: readonly Person[] }) {
  return (
    <span className="act-faces" aria-hidden="true">
      {people.slice(0, FACES).map((person) => (
        <Avatar key={person.steamId64} name={person.name} seed={person.steamId64} src={person.avatar ?? null} size={32} />
      ))}
    </span>
  );
}

function enter(entry: VoiceActivity): void {
  const { channelId } = entry;
  if (channelId === null) return;
  if (entry.group !== null) {
    store.selectDm(channelId);
    if (!entry.withMe) void useVoice.getState().join(channelId, entry.group, 'dm');
    return;
  }
  const guildId = entry.guildId;
  if (guildId === null) return;
  void Promise.resolve(store.selectGuild(guildId)).then(() => {
    if (store.useApp.getState().guild?.id !== guildId) return;
    if (entry.withMe) store.openCallOverlay();
    else joinVoice({ id: channelId, name: entry.channelName ?? '' });
  });
}

function VoiceItem({ entry }: { entry: VoiceActivity }) {
  const people = [...entry.друзья, ...entry.others];
  const place = placeLine(entry);
  const button = roomButton(entry);
  return (
    <li className="act-item">
      <Faces people={people} />
      <span className="act-lines">
        <b>{roomPeopleNames(entry)}</b>
        <span>{whereWords(entry)}</span>
        {place ? (
          <span className="act-place">
            {place[0]} · {place[1]}
          </span>
        ) : null}
      </span>
      {button ? (
        <button type="button" className="button secondary" aria-label={button.label} onClick={() => enter(entry)}>
          {button.text}
        </button>
      ) : null}
    </li>
  );
}

function GameItem({ entry }: { entry: GameActivity }) {
  const people = [entry.friend, ...entry.вместе];
  return (
    <li className="act-item">
      <Faces people={people} />
      <span className="act-lines">
        <b>{peopleNames(people)}</b>
        <span>
          {entry.game.name}
          {entry.game.since !== undefined ? (
            <>
              {' — '}
              <PlayTimer since={entry.game.since} />
            </>
          ) : null}
        </span>
      </span>
      <GamePicture game={entry.game} />
    </li>
  );
}

/** The friends and contacts, each once, within the allowed set when the service sent one. */
function usePeople(): Person[] {
  const friends = store.useApp((state) => state.friends);
  const contacts = store.useApp((state) => state.контакты);
  const allowed = store.useApp((state) => state.активныеРазрешили);
  const nicknames = store.useApp((state) => state.friendNicknames);
  return useMemo(() => {
    const seen = new Set<string>();
    const people: Person[] = [];
    for (const raw of [...friends, ...contacts]) {
      const id = String(raw.steamId64);
      if (seen.has(id) || (allowed !== null && !allowed.has(id))) continue;
      seen.add(id);
      people.push({ steamId64: id, name: nicknames[id] || (typeof raw.name === 'string' ? raw.name : id), avatar: typeof raw.avatar === 'string' ? raw.avatar : null });
    }
    return people;
  }, [friends, contacts, allowed, nicknames]);
}

function useActivity() {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const people = usePeople();
  const presence = store.useApp((state) => state.presence);
  const activity = store.useApp((state) => state.activity);
  const voiceStates = store.useApp((state) => state.voiceStates);
  const voiceNames = store.useApp((state) => state.voiceNames);
  const channelGuild = store.useApp((state) => state.channelGuild);
  const guilds = store.useApp((state) => state.guilds);
  const dms = store.useApp((state) => state.dms);
  return useMemo(
    () =>
      friendsActivity({
        friends: people,
        presence,
        activity: activity as Record<string, Record<string, unknown>>,
        voiceStates,
        voiceNames,
        channelGuild,
        guildNames: Object.fromEntries(guilds.map((guild) => [guild.id, guild.name])),
        dmIds: new Set(dms.map((dm) => dm.id)),
        groupNames: Object.fromEntries(dms.filter((dm) => dm.type === 'group').map((dm) => [dm.id, dm.name ?? 'Группа'])),
        ownId: me,
      }),
    [people, presence, activity, voiceStates, voiceNames, channelGuild, guilds, dms, me],
  );
}

export function ActivityPanel() {
  const items = useActivity();
  return (
    <aside className="act-panel" aria-label="Кто сейчас активен">
      <h2>
        Активность друзей{items.length > 0 ? <span className="act-count">{items.length}</span> : null}
      </h2>
      {items.length === 0 ? (
        <div className="act-empty">
          <b>Пока тихо.</b>
          <p>Зайдёт кто-то из своих в голосовой или запустит игру — увидите здесь.</p>
        </div>
      ) : (
        <ul className="act-list">{items.map((entry) => (entry.kind === 'voice' ? <VoiceItem key={`voice:${entry.channelId ?? entry.друзья[0].steamId64}`} entry={entry} /> : <GameItem key={`game:${entry.game.appId}`} entry={entry} />))}</ul>
      )}
    </aside>
  );
}
