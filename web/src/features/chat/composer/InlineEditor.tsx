// A message's text edited in place inside its row: Enter saves, Shift+Enter breaks the line,
// Escape cancels. The edit ends by itself when the message changes or goes.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { captureSessionOwner, useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import type { Message } from '../../../store';
import { stopEditing } from '../composerTargets';
import { editHolds, fingerprintOf } from './editing';
import { FormattingBar, MarkupMirror, handleFormatKey } from '../formatting';
import { attachmentsDiffer, MessageAttachmentEditor } from '../staging/MessageAttachmentEditor';
import { composerRights } from './rights';
import { useAutoGrow } from './useAutoGrow';

const MAX_HEIGHT = 320;
export const EDIT_NOT_SENT = 'Правка не отправлена: нет связи с сервером. Текст остался здесь — попробуйте ещё раз.';

/** Whether the edit may be saved: something left, something changed, and no attachment work running. */
export function maySave(text: string, original: string, attachments?: { now: readonly Record<string, unknown>[]; before: readonly Record<string, unknown>[]; busy: boolean }): boolean {
  const trimmed = text.trim();
  if (attachments?.busy) return false;
  const left = trimmed !== '' || (attachments !== undefined && attachments.now.length > 0);
  return left && (trimmed !== original.trim() || (attachments !== undefined && attachmentsDiffer(attachments.now, attachments.before)));
}

export function InlineEditor({ message }: { message: Message }) {
  const [text, setText] = useState(message.content);
  const field = useRef<HTMLTextAreaElement>(null);
  // The edit holds for the message as it was when the edit began, and for that sign-in.
  const [start] = useState(() => ({ fingerprint: fingerprintOf(message), owner: captureSessionOwner() }));
  const live = store.useApp((state) => state.messages[message.channelId]?.get(message.id));
  const removed = store.useApp((state) => state.снятыеКаналы);
  const rightsOf = (state: store.AppState) => {
    const user = useSession.getState().user as { steamId64?: string; level?: unknown; levelUntil?: unknown; ceilings?: Record<string, unknown> } | null;
    return composerRights(state, message.channelId, user?.steamId64 ? { id: user.steamId64, level: user.level, levelUntil: user.levelUntil, ceilings: user.ceilings } : null, false);
  };
  const limit = store.useApp((state) => rightsOf(state).limit);
  const mayAttach = store.useApp((state) => {
    const rights = rightsOf(state);
    return rights.mayAttach && !rights.readOnly;
  });
  const before = message.attachments ?? [];
  // The attachment list is sent only once the attachment editor has produced one.
  const [attachments, setAttachments] = useState<Record<string, unknown>[] | null>(null);
  const [attachmentWork, setAttachmentWork] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const check = { now: attachments ?? before, before, busy: attachmentWork };
  useAutoGrow(field, text, MAX_HEIGHT);

  useLayoutEffect(() => {
    const element = field.current;
    if (!element) return;
    element.focus();
    element.setSelectionRange(element.value.length, element.value.length);
  }, []);

  useEffect(() => {
    if (!editHolds(start.fingerprint, start.owner(), live, removed)) stopEditing();
  }, [start, live, removed]);

  const save = () => {
    if (!maySave(text, message.content, check)) return;
    // An edit that nothing carries keeps the editor open with its text.
    if (!store.editMessage(message.id, text.trim(), attachments ?? undefined)) return setFailure(EDIT_NOT_SENT);
    stopEditing();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    if (handleFormatKey(event)) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      stopEditing();
    } else if (event.key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      save();
    }
  };

  return (
    <div className="inline-editor" onClick={(event) => event.stopPropagation()}>
      <div className="composer-field">
        <textarea ref={field} rows={1} aria-label="Правка сообщения" value={text} maxLength={limit} onChange={(event) => setText(event.target.value)} onKeyDown={onKeyDown} />
        <MarkupMirror text={text} field={field} />
        <FormattingBar field={field} />
      </div>
      <MessageAttachmentEditor
        attachments={before}
        mayAttach={mayAttach}
        current={() => editHolds(start.fingerprint, start.owner(), store.useApp.getState().messages[message.channelId]?.get(message.id), store.useApp.getState().снятыеКаналы)}
        onChange={setAttachments}
        onBusy={setAttachmentWork}
      />
      {failure ? (
        <p className="inline-editor-error" role="alert">
          {failure}
        </p>
      ) : null}
      <p className="inline-editor-foot">
        Esc — <button type="button" onClick={() => stopEditing()}>отмена</button> · Enter — <button type="button" onClick={save} disabled={!maySave(text, message.content, check)}>сохранить</button> · Shift+Enter — перенос
      </p>
    </div>
  );
}
