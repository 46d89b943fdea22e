// A message's text edited in place inside its row: Enter saves, Shift+Enter breaks the line,
// Escape cancels. The edit ends by itself when the message changes or goes.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { captureSessionOwner, useSession } from '../../session/useSession';
import * as store from '../../store';
import type { Message } from '../../store';
import { stopEditing } from '../composerTargets';
import { editHolds, fingerprintOf } from './editing';
import { FieldMirror } from './FieldMirror';
import { composerRights } from './rights';
import { useAutoGrow } from './useAutoGrow';

const MAX_HEIGHT = 320;

/** Whether the edited text may be saved: something left, and something changed. */
export function maySave(text: string, original: string): boolean {
  const trimmed = text.trim();
  return trimmed !== '' && trimmed !== original.trim();
}

export function InlineEditor({ message }: { message: Message }) {
  const [text, setText] = useState(message.content);
  const field = useRef<HTMLTextAreaElement>(null);
  // The edit holds for the message as it was when the edit began, and for that sign-in.
  const [start] = useState(() => ({ fingerprint: fingerprintOf(message), owner: captureSessionOwner() }));
  const live = store.useApp((state) => state.messages[message.channelId]?.get(message.id));
  const removed = store.useApp((state) => state.снятыеКаналы);
  const limit = store.useApp((state) => {
    const user = useSession.getState().user as { steamId64?: string; level?: unknown; ceilings?: Record<string, unknown> } | null;
    return composerRights(state, message.channelId, user?.steamId64 ? { id: user.steamId64, level: user.level, ceilings: user.ceilings } : null, false).limit;
  });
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
    if (!maySave(text, message.content)) return;
    store.editMessage(message.id, text.trim());
    stopEditing();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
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
        <FieldMirror text={text} field={field} />
        <textarea ref={field} rows={1} aria-label="Правка сообщения" value={text} maxLength={limit} onChange={(event) => setText(event.target.value)} onKeyDown={onKeyDown} />
      </div>
      <p className="inline-editor-foot">
        Esc — <button type="button" onClick={() => stopEditing()}>отмена</button> · Enter — <button type="button" onClick={save} disabled={!maySave(text, message.content)}>сохранить</button> · Shift+Enter — перенос
      </p>
    </div>
  );
}
