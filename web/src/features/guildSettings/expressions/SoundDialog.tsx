// The sound dialog: a new sound from a chosen MP3 or Ogg file (probed, drawn as a waveform, a clip
// of 0.2 to 5.2 s selected and cut by its codec), or an edit of a stored sound's name, emoji and
// volume. One file read or save runs at a time.
import { useRef, useState } from 'react';
import { chunkPart } from '../../../kit/chunks';
import { Modal } from '../../../kit/Modal';
import { probeSound, type SoundProbe } from '../../../shared/audio/soundTools';
import { SOUNDBOARD_LIMITS } from '../../../shared/limits';
import { soundEmojiSchema } from '../../../shared/wire';
import type { GuildSoundRecord } from '../../../shared/wire/soundboard';
import { чистоеИмя } from '../../../shared/text';
import { decodeForPreview, playDecodedClip, playStoredSound } from '../../soundboard';
import { proposedSoundName } from './expressionNames';
import { cutForUpload, firstSelection, moveEnd, moveStart, seconds, selectionFits, SELECTION_STEP_MS, type Selection } from './soundSelection';
import { updateSound, uploadSound, type SoundEmoji } from './soundRequests';
import { Waveform } from './Waveform';
import { resolveApiUrlMaybe } from '../../../services/api/serviceOrigins';

const EmojiPicker = chunkPart<{ at: { x: number; y: number }; custom?: PickerEmoji[]; guildId?: string | null; onPick(code: string): void; onClose(): void }>('эмодзи', 'EmojiPicker');

export interface PickerEmoji {
  id: string;
  name: string;
  url: string;
  frozen: boolean;
}

interface Source {
  fileName: string;
  bytes: Uint8Array;
  probe: SoundProbe;
  buffer: AudioBuffer | null;
}

const NOT_SOUND = 'Это не MP3 и не OGG — или файл повреждён. Выберите другой.';
const ACCEPT = '.mp3,.ogg,.oga,.opus,audio/mpeg,audio/ogg,audio/opus';
const nameValid = (name: string) => {
  const length = Array.from(чистоеИмя(name)).length;
  return length >= SOUNDBOARD_LIMITS.nameMin && length <= SOUNDBOARD_LIMITS.nameMax;
};

interface Props {
  guildId: string;
  sound: GuildSoundRecord | null;
  emoji: PickerEmoji[];
  onSaved: () => Promise<boolean>;
  onClose: () => void;
}

export function SoundDialog({ guildId, sound, emoji, onSaved, onClose }: Props) {
  const [source, setSource] = useState<Source | null>(null);
  const [fileNote, setFileNote] = useState<string | null>(null);
  const [reading, setReading] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [selection, setSelection] = useState<Selection>({ startMs: 0, endMs: 0 });
  const [name, setName] = useState(sound?.name ?? '');
  const [soundEmoji, setSoundEmoji] = useState<SoundEmoji>(sound?.emoji ?? null);
  const [percent, setPercent] = useState(Math.round((sound?.volume ?? 1) * 100));
  const [picker, setPicker] = useState<{ x: number; y: number } | null>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const open = useRef(true);
  const editing = sound !== null;
  const lengthMs = source?.probe.durationMs ?? 0;

  const choose = async (file: File | undefined) => {
    if (!file || reading || saving) return;
    setError(null);
    setFileNote(null);
    if (file.size > SOUNDBOARD_LIMITS.sourceBytes) return setFileNote('Файл больше 16 МБ — для звука панели хватит короткого отрывка. Выберите файл поменьше.');
    setReading(true);
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const probed = probeSound(bytes);
      if (!probed.ok) return setFileNote(NOT_SOUND);
      const buffer = await decodeForPreview(bytes.slice().buffer);
      if (!open.current) return;
      if (!buffer) setFileNote('Этот браузер не разбирает такой файл сам — загрузить можно, прослушать отрывок до загрузки нельзя.');
      setSource({ fileName: file.name, bytes, probe: probed.probe, buffer });
      setSelection(firstSelection(probed.probe.durationMs));
      setName((typed) => typed || proposedSoundName(file.name));
    } catch {
      setFileNote('Не удалось прочитать файл. Выберите его снова.');
    } finally {
      if (open.current) setReading(false);
    }
  };

  const pick = (code: string) => {
    setPicker(null);
    const custom = /^:([a-z0-9_]+):$/.exec(code);
    const own = custom ? emoji.find((item) => item.name === custom[1]) : undefined;
    const picked = soundEmojiSchema.safeParse(own ? { id: own.id } : { unicode: code });
    if (picked.success) setSoundEmoji(picked.data);
  };

  const save = async () => {
    setSaving(true);
    setError(null);
    const fields = { name: чистоеИмя(name), emoji: soundEmoji, volume: percent / 100 };
    let failure: string | null;
    if (editing) failure = await updateSound(guildId, sound.id, fields);
    else {
      const cut = source ? cutForUpload(source.bytes, source.probe.codec, selection) : ({ ok: false, why: 'not-audio' } as const);
      if (!cut.ok) {
        setSaving(false);
        return setError(cut.why === 'too-large' ? 'Файл крупнее 512 КБ — выберите отрывок покороче или сожмите файл.' : NOT_SOUND);
      }
      failure = await uploadSound(guildId, source!.probe.codec, cut.bytes, { ...fields, startMs: cut.startMs, endMs: cut.endMs });
    }
    if (!open.current) return;
    if (failure) {
      setSaving(false);
      return setError(failure);
    }
    const listed = await onSaved();
    if (!open.current) return;
    setSaving(false);
    if (listed) onClose();
    else setError('Звук сохранён, но обновить список не удалось. Закройте окно и повторите загрузку списка.');
  };

  const close = () => {
    open.current = false;
    onClose();
  };
  const length = selection.endMs - selection.startMs;
  const ready = !saving && !reading && nameValid(name) && (editing || (source !== null && selectionFits(selection)));
  const shownEmoji = soundEmoji && 'unicode' in soundEmoji ? soundEmoji.unicode : soundEmoji ? emoji.find((item) => item.id === soundEmoji.id) : null;
  const listen = () => {
    if (editing) void playStoredSound(sound, percent / 100);
    else if (source?.buffer) playDecodedClip(source.buffer, selection.startMs, length, percent / 100);
  };

  return (
    <Modal
      title={editing ? 'Изменить звук' : 'Загрузить звук'}
      подпись={editing ? 'Имя, эмодзи и громкость. Чтобы сменить сам звук, загрузите новый.' : 'MP3 или OGG. Из файла выберите отрывок до 5,2 секунды — его и услышат участники.'}
      onClose={close}
      className="ex-sound-dialog"
      footer={
        <div className="ex-dialog-actions">
          <button type="button" className="ex-plain" onClick={close}>
            Отмена
          </button>
          <button type="button" className="ex-primary" disabled={!ready} onClick={() => void save()}>
            {saving ? (editing ? 'Сохраняем…' : 'Загружаем…') : editing ? 'Сохранить' : 'Загрузить'}
          </button>
        </div>
      }
    >
      {!editing && (
        <div className="ex-field">
          <span>Файл</span>
          <div className="ex-file-line">
            <button type="button" className="ex-plain" disabled={reading || saving} onClick={() => chooser.current?.click()}>
              {reading ? 'Разбираем файл…' : source ? 'Другой файл' : 'Выбрать файл'}
            </button>
            <span className="ex-file-name">{source?.fileName ?? 'Файл не выбран'}</span>
          </div>
          <input
            ref={chooser}
            type="file"
            hidden
            accept={ACCEPT}
            aria-label="Файл звука"
            onChange={(event) => {
              void choose(event.target.files?.[0]);
              event.target.value = '';
            }}
          />
          {fileNote && <p className="ex-card-note ex-warn">{fileNote}</p>}
        </div>
      )}
      {!editing && source && (
        <div className="ex-field">
          <span>
            Отрывок: {seconds(selection.startMs)}–{seconds(selection.endMs)} с · {seconds(length)} с
          </span>
          {source.buffer && <Waveform buffer={source.buffer} selection={selection} onMove={setSelection} />}
          <label className="ex-slider">
            <span>Начало</span>
            <input type="range" min={0} max={Math.max(0, lengthMs - 200)} step={SELECTION_STEP_MS} value={selection.startMs} onChange={(event) => setSelection((now) => moveStart(now, Number(event.target.value), lengthMs))} />
          </label>
          <label className="ex-slider">
            <span>Конец</span>
            <input type="range" min={Math.min(200, lengthMs)} max={lengthMs} step={SELECTION_STEP_MS} value={selection.endMs} onChange={(event) => setSelection((now) => moveEnd(now, Number(event.target.value), lengthMs))} />
          </label>
          {source.buffer && (
            <button type="button" className="ex-plain" onClick={listen}>
              Прослушать
            </button>
          )}
        </div>
      )}
      <label className="ex-field">
        <span>Имя звука</span>
        <input value={name} maxLength={64} placeholder="Например: Ура" onChange={(event) => setName(event.target.value)} />
        {name.trim() !== '' && !nameValid(name) && <span className="ex-card-note ex-warn">От 2 до 32 знаков.</span>}
      </label>
      <div className="ex-field">
        <span>Эмодзи</span>
        <div className="ex-file-line">
          {shownEmoji && (typeof shownEmoji === 'string' ? <span className="ex-sound-emoji">{shownEmoji}</span> : <img src={resolveApiUrlMaybe(shownEmoji.url)} alt={`:${shownEmoji.name}:`} width={24} height={24} />)}
          <button
            type="button"
            className="ex-plain"
            aria-label={soundEmoji ? 'Сменить эмодзи звука' : 'Выбрать эмодзи звука'}
            onClick={(event) => {
              const box = event.currentTarget.getBoundingClientRect();
              setPicker({ x: box.left, y: box.bottom });
            }}
          >
            {soundEmoji ? 'Сменить' : 'Выбрать'}
          </button>
          {soundEmoji && (
            <button type="button" className="ex-plain" onClick={() => setSoundEmoji(null)}>
              Убрать эмодзи
            </button>
          )}
        </div>
        {picker && <EmojiPicker at={picker} guildId={guildId} custom={emoji} onPick={pick} onClose={() => setPicker(null)} />}
      </div>
      <label className="ex-slider">
        <span>Громкость: {percent} %</span>
        <input type="range" min={0} max={100} step={1} value={percent} onChange={(event) => setPercent(Number(event.target.value))} />
      </label>
      <p className="ex-help">Громкость выравнивается у каждого слушателя сама — этот ползунок делает звук тише или громче относительно остальных.</p>
      {editing && (
        <button type="button" className="ex-plain" onClick={listen}>
          Прослушать
        </button>
      )}
      {error && (
        <p className="ex-card-note ex-warn" role="alert">
          {error}
        </p>
      )}
    </Modal>
  );
}
