// "Новая ветка": the form beside the channel, from the channel or from one of its messages. A thread
// from a message is always public and has no first message of its own.
import { X } from '@phosphor-icons/react';
import { useState } from 'react';
import { Toggle } from '../../../kit/Toggle';
import { THREAD_LIMITS } from '../../../shared/limits';
import { createThreadBody, threadNameSchema } from '../../../shared/wire/chat';
import { текстКодаОтказа } from '../../../services/refusals/refusalTexts';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { ЗнакВетки } from './ThreadGlyph';
import { ArchiveSelect } from './ArchiveSelect';
import { threadRights, useParentMask } from './threadRights';
import { useSheetHistory } from './sheetHistory';
import { useNarrow } from '../../../kit/narrow';
import './threads.css';

const FIRST_MESSAGE_MAX = 8000;

export function CreateThreadPanel() {
  const target = store.useApp((state) => state.threadCreate);
  return target ? <CreateThreadForm key={`${target.parentId}:${target.messageId ?? ''}`} target={target} /> : null;
}

function CreateThreadForm({ target }: { target: { parentId: string; messageId?: string } }) {
  const parentId = target.parentId;
  const message = store.useApp((state) => (target?.messageId ? state.messages[target.parentId]?.get(target.messageId) : undefined));
  const channelDefault = store.useApp((state) => state.guild?.channels.find((channel) => channel.id === parentId)?.defaultArchiveMinutes ?? 1440);
  const error = store.useApp((state) => state.threadError);
  const userId = useSession((state) => state.user?.steamId64);
  const rights = threadRights(useParentMask(parentId), undefined, userId);
  const fromMessage = target?.messageId !== undefined;
  const [name, setName] = useState(() => (message ? store.defaultThreadName(message.content) : ''));
  const [nameTouched, setNameTouched] = useState(false);
  const [privateKind, setPrivateKind] = useState(!rights.createPublic && rights.createPrivate);
  const [invitable, setInvitable] = useState(true);
  const [archiveMinutes, setArchiveMinutes] = useState<number>(channelDefault);
  const [first, setFirst] = useState('');
  const [busy, setBusy] = useState(false);

  const kind = fromMessage ? 'public' : privateKind ? 'private' : 'public';
  const body: Record<string, unknown> = { name, kind };
  if (archiveMinutes !== channelDefault) body.archiveMinutes = archiveMinutes;
  if (kind === 'private') body.invitable = invitable;
  if (!fromMessage && first.trim()) body.message = first.trim();
  const firstLength = [...first.trim()].length;
  const allowed = kind === 'private' ? rights.createPrivate : rights.createPublic;
  const valid = createThreadBody.safeParse(body).success && allowed && firstLength <= FIRST_MESSAGE_MAX;
  const nameValid = threadNameSchema.safeParse(name).success;
  const close = () => store.closeThreadCreate();
  const submit = async () => {
    if (!valid || busy) return;
    setBusy(true);
    const { name: cleanName, ...rest } = createThreadBody.parse(body);
    if (fromMessage) await store.createThreadFromMessage(parentId, target.messageId!, { name: cleanName, ...(rest.archiveMinutes ? { archiveMinutes: rest.archiveMinutes } : {}) });
    else await store.createThread(parentId, { name: cleanName, ...rest });
    setBusy(false);
  };
  const narrow = useNarrow();
  useSheetHistory(narrow ? `thread-new:${parentId}:${target.messageId ?? ''}` : null, close);
  return (
    <aside className="thread-panel thread-create" aria-label="Новая ветка" data-sheet={narrow ? '' : undefined}>
      <header className="thread-head">
        <ЗнакВетки />
        <h2 className="thread-name">Новая ветка</h2>
        <button type="button" className="icon-button" aria-label={narrow ? 'Отменить и вернуться в канал' : 'Отменить создание ветки'} onClick={close}>
          <X size={18} />
        </button>
      </header>
      <form
        className="thread-form"
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        {message ? (
          <blockquote className="thread-from">
            <strong>{message.authorName}</strong> {message.content.slice(0, 300)}
          </blockquote>
        ) : null}
        <label className="thread-field">
          <span>Название ветки</span>
          <input value={name} maxLength={THREAD_LIMITS.name} placeholder="Например, «Сборка на субботу»" autoFocus onChange={(event) => setName(event.target.value)} onBlur={() => setNameTouched(true)} />
          {nameTouched && !nameValid ? <small className="thread-error">{текстКодаОтказа({ error: 'thread-name' })}</small> : null}
        </label>
        {!fromMessage && rights.createPrivate ? (
          <Toggle
            label="Приватная ветка"
            desc={rights.createPublic ? 'Видят только приглашённые и модераторы.' : 'Публичные ветки в этом канале вам недоступны — только приватные.'}
            on={privateKind}
            disabled={!rights.createPublic}
            onToggle={() => setPrivateKind(!privateKind)}
          />
        ) : null}
        {kind === 'private' ? <Toggle label="Участники могут приглашать" desc="Иначе звать в ветку смогут только модераторы." on={invitable} onToggle={() => setInvitable(!invitable)} /> : null}
        <ArchiveSelect value={archiveMinutes} channelDefault={channelDefault} onChange={setArchiveMinutes} />
        {!fromMessage ? (
          <label className="thread-field">
            <span>Первое сообщение</span>
            <textarea
              value={first}
              placeholder="Первое сообщение — необязательно"
              rows={4}
              onChange={(event) => setFirst(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
                  event.preventDefault();
                  void submit();
                }
              }}
            />
            {firstLength > FIRST_MESSAGE_MAX ? <small className="thread-error">{`${firstLength} из ${FIRST_MESSAGE_MAX}`}</small> : null}
          </label>
        ) : null}
        {error ? (
          <p className="thread-error" role="alert">
            {error}
          </p>
        ) : null}
        <button type="submit" className="button primary" disabled={!valid || busy}>
          {busy ? 'Создаём…' : 'Создать'}
        </button>
      </form>
    </aside>
  );
}
