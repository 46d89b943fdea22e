// "Настроить статус": a line of text and an emoji under the avatar, cleared after a chosen time,
// with a preview of how others will see it. Saved at once through the settings saver.
import { Smiley, X } from '@phosphor-icons/react';
import { useMemo, useRef, useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { chunkPart } from '../../../kit/chunks';
import { Modal } from '../../../kit/Modal';
import { SelectBox } from '../../../kit/SelectBox';
import { CUSTOM_STATUS_MAX } from '../../../shared/limits';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { StatusBubble } from '../../../window/StatusBubble';
import { closeCustomStatus, useCustomStatusOpening, type CustomStatusOpening } from './customStatusOpen';
import { choosePrompt } from './statusPrompts';
import { canSave, firstClearAfter, KEEP, statusToSave } from './statusDraft';
import { CLEAR_AFTER, expiryWords } from './statusTimes';
import './customStatus.css';

const EmojiPicker = chunkPart<{ at: { x: number; y: number }; onPick(code: string): void; onClose(): void }>('эмодзи', 'EmojiPicker');
const UNCONFIRMED = 'Изменение статуса не подтверждено. Проверьте его перед повтором.';

function Dialog({ opening }: { opening: CustomStatusOpening }) {
  const user = useSession((state) => state.user);
  const games = store.useApp((state) => state.activity[opening.actorId]?.games);
  const [text, setText] = useState(opening.initial?.text ?? '');
  const [emoji, setEmoji] = useState(opening.initial?.emoji ?? '');
  const [choice, setChoice] = useState(() => firstClearAfter(opening.initial));
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [picker, setPicker] = useState<{ x: number; y: number } | null>(null);
  const emojiButton = useRef<HTMLButtonElement>(null);
  const game = Array.isArray(games) ? (games[0] as { name?: unknown } | undefined)?.name : undefined;
  // eslint-disable-next-line react-hooks/exhaustive-deps -- one prompt per opening
  const prompt = useMemo(() => opening.вопрос ?? choosePrompt({ now: new Date(), game: typeof game === 'string' ? game : undefined }), [opening.token]);
  const [openedAt] = useState(() => Date.now());
  const close = () => closeCustomStatus(opening.token);
  const until = opening.initial?.until;
  const options = [...(until ? [{ value: KEEP, label: `Как сейчас — ${expiryWords(until, openedAt)}` }] : []), ...CLEAR_AFTER];

  const save = async () => {
    if (saving || !canSave(text, emoji, opening.initial)) return;
    const plan = statusToSave(text, emoji, choice, opening.initial, Date.now());
    if (!plan.ok) return setError(plan.error);
    setSaving(true);
    setError(null);
    const outcome = await store.saveSettings({ customStatus: plan.value }, { сразу: true });
    if (useCustomStatusOpening.getState().opening?.token !== opening.token) return;
    setSaving(false);
    if (outcome.ok) return close();
    store.showToast({ id: 'custom-status-save', вид: 'служебное', тон: 'отказ', authorName: 'Статус', authorAvatar: null, preview: UNCONFIRMED });
  };

  if (!user) return null;
  const preview = text.trim() || emoji ? { text: text.trim(), ...(emoji ? { emoji } : {}) } : null;
  const offline = user.settings?.invisible === true;
  return (
    <Modal title="Настроить статус" onClose={close} className="custom-status">
      <div className="cs-preview">
        <Avatar name={user.name} seed={user.steamId64} src={user.avatar} size={56} presence={offline ? 'offline' : 'online'} />
        <div className="cs-preview-text">
          <strong>{user.name}</strong>
          {preview ? (
            <StatusBubble custom={preview} />
          ) : (
            <span className="status-bubble empty" aria-hidden="true">
              {prompt}
            </span>
          )}
        </div>
      </div>
      <label className="cs-field">
        <span>Что у вас нового?</span>
        <span className="cs-line">
          <button
            ref={emojiButton}
            type="button"
            className="icon-button cs-emoji"
            aria-label={emoji ? `Значок ${emoji}` : 'Выбрать эмодзи'}
            onClick={() => {
              const box = emojiButton.current?.getBoundingClientRect();
              setPicker(picker ? null : { x: box?.left ?? 0, y: box?.bottom ?? 0 });
            }}
          >
            {emoji || <Smiley size={20} />}
          </button>
          <input
            value={text}
            maxLength={CUSTOM_STATUS_MAX}
            placeholder={prompt}
            autoFocus
            onChange={(event) => setText(event.target.value)}
            onKeyDown={(event) => event.key === 'Enter' && void save()}
          />
          {emoji ? (
            <button type="button" className="icon-button" aria-label="Убрать эмодзи" data-tip="Убрать эмодзи" onClick={() => setEmoji('')}>
              <X size={16} />
            </button>
          ) : null}
        </span>
        <small className="cs-left">{CUSTOM_STATUS_MAX - text.length}</small>
      </label>
      <div className="cs-field">
        <span>Убрать через</span>
        <SelectBox label="Убрать через" value={choice} options={options} onChange={setChoice} />
      </div>
      {error ? (
        <p className="cs-error" role="alert">
          {error}
        </p>
      ) : null}
      <div className="cs-actions">
        <button type="button" className="button" onClick={close}>
          Отмена
        </button>
        <button type="button" className="button primary" disabled={saving || !canSave(text, emoji, opening.initial)} onClick={() => void save()}>
          {saving ? 'Сохраняем…' : 'Сохранить'}
        </button>
      </div>
      {picker ? (
        <EmojiPicker
          at={picker}
          onPick={(code) => {
            setEmoji(code);
            setPicker(null);
          }}
          onClose={() => setPicker(null)}
        />
      ) : null}
    </Modal>
  );
}

export function CustomStatusModalHost() {
  const opening = useCustomStatusOpening((state) => state.opening);
  const me = useSession((state) => state.user?.steamId64 ?? null);
  if (!opening || opening.actorId !== me) return null;
  return <Dialog key={opening.token} opening={opening} />;
}
