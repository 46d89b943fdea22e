// The "Звуковая панель" page of a server's settings: the server's sounds with their places, the
// frozen ones apart, each listened to, edited or deleted by whoever may; the upload dialog.
import { useEffect, useState } from 'react';
import { ConfirmDialog } from '../../../kit/confirm';
import { notice } from '../../../kit/notice';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import type { GuildSoundRecord } from '../../../shared/wire/soundboard';
import { loadEmoji, useApp } from '../../../store';
import { forgetSoundSet, loadSoundSet, playStoredSound, useSoundSets } from '../../soundboard';
import { mayChange } from './expressionRights';
import { SoundDialog, type PickerEmoji } from './SoundDialog';
import { deleteSound } from './soundRequests';
import { usePageRights, useSessionKey } from './usePageRights';
import './expressions.css';
import { EmptyList, ReadFailure } from './ListStates';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

const DEFAULT_PLACES = 8;
const TOAST = 'Звуковая панель';
const NO_EMOJI: readonly PickerEmoji[] = [];

const lengthText = (ms: number) => (Math.round(ms / 100) / 10).toLocaleString('ru-RU', { maximumFractionDigits: 1 });

function useCreatorName(): (id: string | null) => string {
  const members = useApp((state) => state.guild?.members);
  return (id) => {
    if (id === null) return 'Неизвестно';
    const member = members?.find((item) => item.steamId64 === id);
    return member ? (member.nickname ?? member.name) : 'Участник';
  };
}

/** The picture of a sound's server emoji: the one the set names, else the server's own by its id. */
function emojiPicture(sound: GuildSoundRecord, emoji: readonly PickerEmoji[]): string | null {
  if (sound.emojiUrl) return sound.emojiUrl;
  const id = sound.emoji && 'id' in sound.emoji ? sound.emoji.id : null;
  return id === null ? null : (emoji.find((item) => item.id === id)?.url ?? null);
}

/** Reloads the set and answers whether it came. */
async function reloaded(guildId: string): Promise<boolean> {
  forgetSoundSet(guildId, false);
  await loadSoundSet(guildId, true);
  return useSoundSets.getState().наборы[guildId]?.отказ === null;
}

interface RowProps {
  sound: GuildSoundRecord;
  emojiUrl: string | null;
  creator: string;
  permitted: boolean;
  onEdit: () => void;
  onDelete: () => void;
}

function SoundRow({ sound, emojiUrl, creator, permitted, onEdit, onDelete }: RowProps) {
  const meta = `${lengthText(sound.durationMs)} с · ${Math.round(sound.volume * 100)}% · ${creator}${sound.frozen ? ' · заморожен' : ''}`;
  return (
    <li className="ex-row">
      <button type="button" className="ex-play" aria-label={`Прослушать «${sound.name}»`} onClick={() => void playStoredSound(sound, sound.volume)}>
        ▶
      </button>
      <span className="ex-sound-emoji" aria-hidden="true">
        {sound.emoji && 'unicode' in sound.emoji ? sound.emoji.unicode : emojiUrl ? <img src={resolveApiUrlMaybe(emojiUrl)} alt="" width={22} height={22} /> : null}
      </span>
      <span className="ex-row-text">
        <span className="ex-row-name">{sound.name}</span>
        <span className="ex-row-meta">{meta}</span>
      </span>
      {permitted && (
        <>
          <button type="button" className="ex-plain" aria-label={`Изменить «${sound.name}»`} onClick={onEdit}>
            Изменить
          </button>
          <button type="button" className="ex-danger" aria-label={`Удалить «${sound.name}»`} onClick={onDelete}>
            Удалить
          </button>
        </>
      )}
    </li>
  );
}

function Page({ guildId }: { guildId: string }) {
  const rights = usePageRights(guildId);
  const set = useSoundSets((state) => state.наборы[guildId]);
  const emoji = useApp((state) => (state.emoji[guildId] as PickerEmoji[] | undefined) ?? NO_EMOJI);
  const creatorName = useCreatorName();
  const [dialog, setDialog] = useState<{ sound: GuildSoundRecord | null } | null>(null);
  const [acting, setActing] = useState(false);

  useEffect(() => {
    void loadSoundSet(guildId, true);
    // The sound dialog offers the server's own emoji.
    void loadEmoji(guildId);
    const again = () => {
      if (useSoundSets.getState().наборы[guildId]?.отказ) void loadSoundSet(guildId, true);
    };
    window.addEventListener('online', again);
    return () => window.removeEventListener('online', again);
  }, [guildId]);

  const sounds = set?.list ?? [];
  const max = set?.max ?? DEFAULT_PLACES;
  const live = sounds.filter((sound) => !sound.frozen);
  const frozen = sounds.filter((sound) => sound.frozen);
  const known = set !== undefined && set.при > 0;
  const full = live.length >= max;
  const loading = !known && (set === undefined || set.грузится);
  const failed = !known && !loading && set?.отказ;
  const liveEmoji = emoji.filter((item) => !item.frozen);
  const permitted = (sound: GuildSoundRecord) => mayChange(rights, rights.myId, sound.createdBy);

  const remove = async (sound: GuildSoundRecord) => {
    if (acting || !permitted(sound)) return;
    const sure = await ConfirmDialog({
      title: `Удалить «${sound.name}»?`,
      message: 'Звук пропадёт из панели у всех участников сервера. Вернуть его можно только новой загрузкой.',
      confirmLabel: 'Удалить',
      danger: true,
    });
    if (!sure) return;
    setActing(true);
    const failure = await deleteSound(guildId, sound.id);
    if (failure) notice(failure, TOAST, 'отказ');
    else if (!(await reloaded(guildId))) notice('Звук удалён, но обновить список не удалось. Повторите загрузку списка.', TOAST, 'отказ');
    setActing(false);
  };

  const uploadButton = (
    <button type="button" className="ex-primary" disabled={full || acting} onClick={() => rights.mayAdd && setDialog({ sound: null })}>
      Загрузить звук
    </button>
  );
  const row = (sound: GuildSoundRecord) => (
    <SoundRow
      key={sound.id}
      sound={sound}
      emojiUrl={emojiPicture(sound, emoji)}
      creator={creatorName(sound.createdBy)}
      permitted={permitted(sound)}
      onEdit={() => setDialog({ sound })}
      onDelete={() => void remove(sound)}
    />
  );

  return (
    <section className="ex-page" aria-label="Звуковая панель">
      <p className="ex-lead">Загрузите звуковые реакции, которые будут доступны всем участникам сервера в голосовых каналах. Подписчики смогут играть их и на других серверах.</p>
      {rights.mayAdd && (sounds.length > 0 || loading) && (
        <div className="ex-upload">
          {uploadButton}
          <span className="ex-hint">
            {live.length} из {max}
            {full ? ' — места кончились, удалите звук, чтобы добавить новый' : ''}
          </span>
        </div>
      )}
      {loading && <p className="ex-note">Загружаем звуки сервера…</p>}
      {failed && (
        <ReadFailure text={текстНеЗагрузилось(set.отказ!)} onRetry={() => void loadSoundSet(guildId, true)} />
      )}
      {known && sounds.length === 0 && (
        <EmptyList title="Нет звуков">
          <p>Загрузите звук, чтобы начать тусу.</p>
          {rights.mayAdd && uploadButton}
        </EmptyList>
      )}
      {live.length > 0 && (
        <>
          <h3 className="ex-heading">
            Звуки — {live.length} из {max}
          </h3>
          <ul className="ex-list">{live.map(row)}</ul>
        </>
      )}
      {frozen.length > 0 && (
        <section className="ex-frozen" aria-label={`Заморожено — ${frozen.length}`}>
          <h3 className="ex-heading">Заморожено — {frozen.length}</h3>
          <p className="ex-note">Бустов не хватает на столько звуков. Они не удалены: видны в панели, но не играют, пока ступень не вернётся. Удалите лишний — место освободится для следующего.</p>
          <ul className="ex-list">{frozen.map(row)}</ul>
        </section>
      )}
      {dialog && <SoundDialog guildId={guildId} sound={dialog.sound} emoji={liveEmoji} onSaved={() => reloaded(guildId)} onClose={() => setDialog(null)} />}
    </section>
  );
}

/** Keyed by the server and the session, so either change starts a clean page. */
export function SoundboardSettings({ guildId }: { guildId: string }) {
  const session = useSessionKey();
  return <Page key={`${guildId}|${session}`} guildId={guildId} />;
}
