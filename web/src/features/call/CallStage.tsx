// `CallStage`: one call inside the conversation: its people as tiles with speaking and mute marks,
// the title line, the join button before joining and the controls after it; compact as a band over
// the conversation, or expanded over the whole page with the active speaker's big tile.
import { ArrowsIn, ArrowsOut } from '@phosphor-icons/react';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { createPortal } from 'react-dom';
import { useShallow } from 'zustand/react/shallow';
import { useNarrow } from '../../kit/narrow';
import { useSession } from '../../services/session/useSession';
import { сравнитьИмена } from '../../shared/text';
import * as store from '../../store';
import { useVoice } from '../../store/voice';
import { useActiveSpeaker, type SpeakingSource } from './activeSpeaker';
import { CallControlsBar } from './CallControls';
import { DEFAULT_STAGE, fitCallGrid, nextStageSize, orderCallTiles, stageAvatarSize } from './callGrid';
import { COMPACT_LAYOUT } from './controlsModel';
import { useControlsWorld } from './controlsWorld';
import { speakingSourceOf, useStableParticipants } from './participants';
import { displayName, PersonTile, SpeakerTile, type TileData } from './tiles';
import { useQuickAudio } from './useQuickAudio';
import './call.css';

export interface CallStageProps {
  channelId: string;
  channelName: string;
  kind?: 'dm' | 'channel';
}

const NO_PEOPLE: readonly store.VoiceUser[] = [];
const DENSE_FROM = 5;

/** Where the user stands toward this call. */
function usePlace(channelId: string) {
  return useVoice(
    useShallow((state) => {
      const connectedHere = state.connected && state.channelId === channelId;
      const presentHere = connectedHere || (state.лестница && state.звонокЛестницы?.channelId === channelId);
      const joiningHere = (state.connecting && state.channelId === channelId) || state.восстановление?.channelId === channelId;
      return { connectedHere, presentHere, joiningHere, reconnecting: state.reconnecting || state.лестница, speakerView: state.speakerView };
    }),
  );
}

function statusOf(reconnecting: boolean, presentHere: boolean, othersHere: number): string {
  if (reconnecting) return 'Переподключение…';
  if (presentHere) return othersHere === 0 ? 'Ожидание собеседника…' : 'Звонок';
  return 'Идёт звонок';
}

/** The grid element's size, kept through growths under 8 px. */
function useStageSize(grid: React.RefObject<HTMLDivElement | null>, active: boolean) {
  const [size, setSize] = useState(DEFAULT_STAGE);
  useLayoutEffect(() => {
    const element = grid.current;
    if (!active || !element) return;
    const observer = new ResizeObserver(([entry]) => {
      const { width, height } = entry.contentRect;
      if (width > 0 && height > 0) setSize((kept) => nextStageSize(kept, { width, height }));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [grid, active]);
  return size;
}

export function CallStage({ channelId, channelName, kind = 'dm' }: CallStageProps) {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const people = store.useApp((state) => state.voiceStates[channelId] ?? NO_PEOPLE);
  const nicknames = store.useApp((state) => state.friendNicknames);
  const place = usePlace(channelId);
  const own = useVoice(useShallow((state) => ({ muted: state.selfMuted || state.selfDeafened, deafened: state.selfDeafened })));
  const participants = useStableParticipants();
  const speakingSource = useMemo(() => speakingSourceOf(me), [me]);
  const narrow = useNarrow();
  const world = useControlsWorld();
  const audio = useQuickAudio();
  const [expanded, setExpanded] = useState(false);
  // Last time each person was heard: a history that orders tiles, never a reason to render.
  const [heardAt] = useState(() => new Map<string, number>());
  const grid = useRef<HTMLDivElement>(null);
  const size = useStageSize(grid, expanded);

  // Who was heard orders the tiles once cameras are on; hearing alone re-renders nothing.
  useEffect(() => {
    const note = () => speakingSource.read().forEach((id) => heardAt.set(id, Date.now()));
    note();
    return speakingSource.subscribe(note);
  }, [speakingSource, heardAt]);
  // The stage folds back once the user is neither here, nor joining, nor reconnecting.
  if (expanded && !place.presentHere && !place.joiningHere && !place.reconnecting) setExpanded(false);

  const tiles = useMemo(() => {
    const byIdentity = new Map(participants.map((participant) => [participant.isLocal && me ? me : participant.identity, participant]));
    const list = people.map((person) => {
      const participant = byIdentity.get(person.id);
      const mine = person.id === me && place.connectedHere;
      const tile: TileData = {
        id: person.id,
        name: displayName(nicknames[person.id], person.name),
        avatar: person.avatar ?? null,
        own: person.id === me,
        muted: mine ? own.muted : person.muted || (participant?.muted ?? false),
        deafened: mine ? own.deafened : person.deafened,
        sharing: person.sharing || (participant?.sharingScreen ?? false),
      };
      return { tile, camOn: person.cam || (participant?.camOn ?? false) };
    });
    if (!list.some((entry) => entry.camOn)) return list.map((entry) => entry.tile);
    const byId = new Map(list.map((entry) => [entry.tile.id, entry.tile]));
    return orderCallTiles(
      list.map((entry) => ({ id: entry.tile.id, name: entry.tile.name, sharing: entry.tile.sharing, camOn: entry.camOn })),
      heardAt,
      сравнитьИмена,
    ).map((entry) => byId.get(entry.id)!);
  }, [people, participants, me, nicknames, place.connectedHere, own.muted, own.deafened, heardAt]);

  const others = tiles.filter((tile) => tile.id !== me);
  const speakerOn = expanded && place.speakerView && !narrow && others.length > 0;
  const othersSpeaking = useMemo<SpeakingSource>(() => ({ read: () => speakingSource.read().filter((id) => id !== me), subscribe: speakingSource.subscribe }), [speakingSource, me]);
  const speaker = useActiveSpeaker(speakerOn, others.map((tile) => tile.id).join(','), othersSpeaking);
  const mobileHidden = narrow && place.presentHere;

  const toggleExpanded = useCallback(() => setExpanded((value) => !value), []);

  if (people.length === 0 && !place.presentHere && !place.joiningHere) return null;

  const status = statusOf(place.reconnecting, place.presentHere, others.length);
  const quiet = !expanded && !place.reconnecting;
  const title = expanded && channelName ? `${status} · ${channelName}` : status;
  const strip = expanded && speaker !== null;
  const shown = mobileHidden ? [] : strip ? tiles.filter((tile) => tile.id !== speaker) : tiles;
  const fit = fitCallGrid(shown.length, size.width, size.height);
  const gridStyle = expanded && !strip ? ({ '--call-cols': fit.columns, '--call-tile-w': `${fit.tileWidth}px` } as CSSProperties) : undefined;
  const compactWidth = tiles.length >= DENSE_FROM || narrow ? 116 : 152;
  const avatarSize = stageAvatarSize({ strip, expanded, tileWidth: expanded ? fit.tileWidth : compactWidth, tiles: shown.length, mobile: narrow, dense: tiles.length >= DENSE_FROM });
  const speakerTile = strip ? tiles.find((tile) => tile.id === speaker) : undefined;

  const stage = (
    <section className="call-stage" data-expanded={expanded ? '' : undefined} data-звонок="" aria-label={`Звонок: ${channelName}`}>
      <header className="call-head">
        <h2 className={quiet ? 'sr-only' : 'call-title'} aria-live="polite">
          {title}
        </h2>
        {!place.presentHere ? (
          <button type="button" className="call-join" disabled={place.joiningHere} onClick={() => void useVoice.getState().join(channelId, channelName, kind)}>
            {place.joiningHere ? 'Подключение…' : 'Присоединиться'}
          </button>
        ) : null}
        {place.presentHere || expanded ? (
          <button type="button" className="icon-btn call-expand" aria-label={expanded ? 'Свернуть звонок' : 'Развернуть звонок в окне'} data-tip={expanded ? 'Свернуть' : 'Развернуть в окне'} onClick={toggleExpanded}>
            {expanded ? <ArrowsIn size={18} /> : <ArrowsOut size={18} />}
          </button>
        ) : null}
      </header>
      {speakerTile ? <SpeakerTile tile={speakerTile} /> : null}
      <div ref={grid} className="call-grid" role="list" data-strip={strip ? '' : undefined} data-dense={tiles.length >= DENSE_FROM ? '' : undefined} style={gridStyle}>
        {shown.map((tile) => (
          <PersonTile key={tile.id} tile={tile} me={me} expanded={expanded} avatarSize={avatarSize} />
        ))}
      </div>
      {place.presentHere ? (
        <footer className="call-dock">
          <CallControlsBar поверхность="stage" мир={world} раскладка={COMPACT_LAYOUT} группами onКаретка={audio.open} />
        </footer>
      ) : null}
      {audio.menu}
    </section>
  );
  return expanded ? createPortal(stage, document.body) : stage;
}
