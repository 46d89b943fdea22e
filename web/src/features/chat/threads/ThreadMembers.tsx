// The members of a thread: pages of them, the owner marked, removal by managers (and by the owner of
// a private thread), and the form that adds one of the server's members.
import { X } from '@phosphor-icons/react';
import { useEffect, useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import type { ThreadRecord } from '../../../store/threads';
import { isArchived, type ThreadRights } from './threadRights';

export function ThreadMembers({ thread, rights, onClose }: { thread: ThreadRecord; rights: ThreadRights; onClose: () => void }) {
  const list = store.useApp((state) => state.threadMembers[thread.id]);
  const guildMembers = store.useApp((state) => state.guild?.members ?? []);
  const me = useSession((state) => state.user?.steamId64);
  const [adding, setAdding] = useState('');
  useEffect(() => void store.loadThreadMembers(thread.id), [thread.id]);
  const nameOf = (userId: string) => {
    const member = guildMembers.find((item) => item.steamId64 === userId);
    return member?.nickname || member?.name || 'Участник';
  };
  const inThread = new Set((list?.members ?? []).map((member) => member.userId));
  const addable = guildMembers.filter((member) => !inThread.has(member.steamId64));
  const mayRemove = rights.manage || (thread.kind === 'private' && thread.ownerId === me);
  const mayAdd = !isArchived(thread) && (rights.manage || (thread.joined === true && rights.write && !thread.locked && (thread.kind !== 'private' || thread.invitable === true)));
  return (
    <section className="thread-members" role="dialog" aria-label="Участники ветки">
      <header>
        <h3>Участники ветки · {thread.memberCount ?? 0}</h3>
        <button type="button" className="icon-button" aria-label="Закрыть" onClick={onClose}>
          <X size={16} />
        </button>
      </header>
      {list?.error ? (
        <p className="thread-error">
          {list.error}{' '}
          <button type="button" className="button secondary small" onClick={() => void store.loadThreadMembers(thread.id)}>
            Повторить
          </button>
        </p>
      ) : null}
      {list?.loading && list.members.length === 0 ? <p className="thread-hint">Загружаем участников…</p> : null}
      <ul>
        {(list?.members ?? []).map((member) => (
          <li key={member.userId}>
            <Avatar name={nameOf(member.userId)} seed={member.userId} size={32} />
            <span>{nameOf(member.userId)}</span>
            {member.userId === thread.ownerId ? <span className="thread-hint">автор ветки</span> : null}
            {mayRemove && member.userId !== me ? (
              <button type="button" className="icon-button" aria-label={`Убрать ${nameOf(member.userId)} из ветки`} onClick={() => void store.removeMember(thread.id, member.userId)}>
                <X size={14} />
              </button>
            ) : null}
          </li>
        ))}
      </ul>
      {list?.next ? (
        <button type="button" className="button secondary small" disabled={list.loading} onClick={() => void store.loadThreadMembers(thread.id, list.next ?? undefined)}>
          Показать ещё
        </button>
      ) : null}
      {mayAdd ? (
        <form
          className="thread-add"
          aria-label="Добавить участника"
          onSubmit={(event) => {
            event.preventDefault();
            if (adding) void store.addMember(thread.id, adding).then(() => setAdding(''));
          }}
        >
          <select aria-label="Добавить участника" value={adding} onChange={(event) => setAdding(event.target.value)}>
            <option value="">{addable.length > 0 ? 'Выберите человека' : 'Некого добавить'}</option>
            {addable.map((member) => (
              <option key={member.steamId64} value={member.steamId64}>
                {member.nickname || member.name}
              </option>
            ))}
          </select>
          <button type="submit" className="button primary small" disabled={!adding}>
            Добавить
          </button>
        </form>
      ) : null}
    </section>
  );
}
