// "Настройки ветки": name, when it hides, slow mode for managers and, for a private thread, whether
// members may invite. Only the changed fields are sent.
import { useState } from 'react';
import { Modal } from '../../../kit/Modal';
import { Toggle } from '../../../kit/Toggle';
import { THREAD_LIMITS } from '../../../shared/limits';
import { threadNameSchema } from '../../../shared/wire/chat';
import * as store from '../../../store';
import type { ThreadRecord } from '../../../store/threads';
import { ArchiveSelect } from './ArchiveSelect';
import { slowmodeChoices } from './threadChoices';
import type { ThreadRights } from './threadRights';

export function ThreadSettingsModal({ thread, rights, onClose }: { thread: ThreadRecord; rights: ThreadRights; onClose: () => void }) {
  const channelDefault = store.useApp((state) => state.guild?.channels.find((channel) => channel.id === thread.parentId)?.defaultArchiveMinutes ?? 1440);
  const error = store.useApp((state) => state.threadError);
  const [name, setName] = useState(thread.name);
  const [archiveMinutes, setArchiveMinutes] = useState(Number(thread.archiveMinutes ?? 1440));
  const [slowmode, setSlowmode] = useState(Number(thread.slowmode ?? 0));
  const [invitable, setInvitable] = useState(thread.invitable !== false);
  const [busy, setBusy] = useState(false);
  const parsedName = threadNameSchema.safeParse(name);
  const patch: Record<string, unknown> = {};
  if (parsedName.success && parsedName.data !== thread.name) patch.name = parsedName.data;
  if (archiveMinutes !== thread.archiveMinutes) patch.archiveMinutes = archiveMinutes;
  if (rights.manage && slowmode !== (thread.slowmode ?? 0)) patch.slowmode = slowmode;
  if (thread.kind === 'private' && invitable !== (thread.invitable !== false)) patch.invitable = invitable;
  const save = async () => {
    setBusy(true);
    const done = await store.patchThread(thread.id, patch);
    setBusy(false);
    if (done) onClose();
  };
  return (
    <Modal
      title="Настройки ветки"
      onClose={onClose}
      footer={
        <button type="button" className="button primary" disabled={busy || !parsedName.success || Object.keys(patch).length === 0} onClick={() => void save()}>
          {busy ? 'Сохраняем…' : 'Сохранить'}
        </button>
      }
    >
      <label className="thread-field">
        <span>Название ветки</span>
        <input value={name} maxLength={THREAD_LIMITS.name} onChange={(event) => setName(event.target.value)} />
      </label>
      <ArchiveSelect value={archiveMinutes} channelDefault={channelDefault} onChange={setArchiveMinutes} />
      {rights.manage ? (
        <label className="thread-field">
          <span>Медленный режим</span>
          <select value={slowmode} onChange={(event) => setSlowmode(Number(event.target.value))}>
            {slowmodeChoices(Number(thread.slowmode ?? 0)).map((choice) => (
              <option key={choice.seconds} value={choice.seconds}>
                {choice.label}
              </option>
            ))}
          </select>
          <small>Сколько ждать между сообщениями. На модераторов не действует.</small>
        </label>
      ) : null}
      {thread.kind === 'private' ? <Toggle label="Участники могут приглашать" on={invitable} onToggle={() => setInvitable(!invitable)} /> : null}
      {error ? (
        <p className="thread-error" role="alert">
          {error}
        </p>
      ) : null}
    </Modal>
  );
}
