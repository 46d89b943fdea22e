// Who watches a screen share: the viewers of another person's share, or of the user's own while
// sharing, and the voice bar's row of the user's own share with its stop button.
import { Eye, Monitor } from '@phosphor-icons/react';
import { useShallow } from 'zustand/react/shallow';
import { z } from 'zod';
import { Avatar } from '../../kit/Avatar';
import * as store from '../../store';
import { useVoice } from '../../store/voice';
import { StopShareIcon } from './controlIcons';
import { viewersWords } from './voiceBarText';
import { resolveApiUrlMaybe } from '../../services/api/serviceOrigins';

const FACES = 3;
const EMPTY: readonly string[] = [];

/** `sharer`: the person whose share it is; without one, the user's own share. */
export function ShareViewers({ компактно = false, sharer }: { компактно?: boolean; sharer?: string }) {
  const { channelId, ids } = useVoice(
    useShallow((state) => ({ channelId: state.channelId, ids: sharer ? (state.screenViewers[sharer] ?? EMPTY) : state.screenSharing ? state.зрители : EMPTY })),
  );
  const roster = store.useApp((state) => (channelId ? state.voiceStates[channelId] : undefined));
  if (ids.length === 0) return null;
  const people = ids.map((id) => roster?.find((person) => person.id === id) ?? { id, name: id, avatar: null });
  const words = viewersWords(
    people.map((person) => person.name),
    !sharer,
  );
  return (
    <span className="share-viewers" role="img" aria-label={words.label} data-tip={words.tip} data-compact={компактно ? '' : undefined}>
      <Eye size={компактно ? 14 : 16} aria-hidden="true" />
      <span aria-hidden="true">{people.length}</span>
      {компактно ? null : (
        <span className="share-viewers-faces" aria-hidden="true">
          {people.slice(0, FACES).map((person) => (
            <Avatar key={person.id} name={person.name} seed={person.id} src={person.avatar ?? null} size={20} />
          ))}
        </span>
      )}
    </span>
  );
}

const sourceSchema = z.object({ icon: z.string().nullish(), name: z.string(), process: z.string().nullish() });

/** The user's own share while it runs: its source, its viewers and the stop. */
export function ShareRow() {
  const { sharing, source } = useVoice(useShallow((state) => ({ sharing: state.screenSharing, source: state.screenSource })));
  if (!sharing) return null;
  const parsed = sourceSchema.safeParse(source);
  const known = parsed.success ? parsed.data : null;
  return (
    <div className="voice-share-row">
      {known?.icon ? <img className="voice-share-icon" src={resolveApiUrlMaybe(known.icon)} alt="" width={32} height={32} /> : <Monitor className="voice-share-icon" size={32} aria-hidden="true" />}
      {known ? <span className="voice-share-name">{known.name}</span> : null}
      <ShareViewers компактно />
      <button type="button" className="voice-plate voice-share-stop" aria-label="Прекратить демонстрацию экрана" data-tip="Прекратить демонстрацию экрана" onClick={() => useVoice.getState().stopScreenShare()}>
        <StopShareIcon size={18} />
      </button>
    </div>
  );
}
