// "Настройки группы": the name, the invitation link, members with the owner's actions, whom to
// invite, leaving and deleting.
import { useState } from 'react';
import { Avatar } from '../../kit/Avatar';
import { ConfirmDialog } from '../../kit/confirm';
import { Modal } from '../../kit/Modal';
import { notice } from '../../kit/notice';
import { UnsavedBar } from '../../kit/UnsavedBar';
import { текстОтказаПередачи } from '../../services/refusals/communityRefusalTexts';
import { useSession } from '../../services/session/useSession';
import type { DmSummary } from '../../shared/wire/people';
import * as store from '../../store';
import { useUnsavedGuard } from '../settings';
import { linkEndText } from './groupLink';
import { GroupLinkAddress, GroupLinkNote } from './GroupLinkParts';
import { useGroupCandidates } from './useGroupCandidates';
import { useGroupLink } from './useGroupLink';
import './groups.css';

export interface GroupSettingsModalProps {
  dm: DmSummary;
  onClose: () => void;
}

const SEARCH_FROM = 8;

export function GroupSettingsModal({ dm, onClose }: GroupSettingsModalProps) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const nicknames = store.useApp((state) => state.friendNicknames);
  const [base, setBase] = useState(dm.name ?? '');
  const [name, setName] = useState(dm.name ?? '');
  const [saving, setSaving] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const [query, setQuery] = useState('');
  const dirty = name !== base;
  const guard = useUnsavedGuard(dirty);
  const link = useGroupLink(dm.id);
  const candidates = useGroupCandidates(dm, query);
  const isOwner = dm.createdBy === me;
  const shown = (member: DmSummary['members'][number]) => member.nickname || nicknames[member.steamId64] || member.name;

  const save = async () => {
    if (saving) return;
    if (name.trim() === '') return setRefusal('Введите название группы.');
    if ((dm.name ?? '') !== base) return setRefusal('Эти настройки уже изменил другой участник. Нажмите «Сброс», чтобы увидеть новые значения.');
    setSaving(true);
    try {
      const outcome = await store.updateDm(dm.id, { name: name.trim() });
      if (outcome.ok) {
        setBase(name);
        onClose();
      } else setRefusal('Изменения не сохранены. Проверьте значения и попробуйте снова.');
    } catch {
      setRefusal('Не удалось связаться с сервером. Попробуйте ещё раз.');
    } finally {
      setSaving(false);
    }
  };
  const reset = () => {
    setBase(dm.name ?? '');
    setName(dm.name ?? '');
    setRefusal(null);
  };

  const transfer = async (member: DmSummary['members'][number]) => {
    const who = shown(member);
    const sure = await ConfirmDialog({
      title: `Передать группу ${who}?`,
      message: `${who} станет владельцем: удалять участников и саму группу сможет только новый владелец. Вы останетесь в группе. Вернуть её можно, только если новый владелец передаст обратно.`,
      confirmLabel: 'Передать',
    });
    if (!sure) return;
    const failed = await store.transferGroup(dm.id, member.steamId64);
    if (failed === 'stale') return;
    if (failed) notice(текстОтказаПередачи(failed, 'группа'), 'передача группы', 'отказ');
    else notice(`Группой теперь владеет ${who}.`, 'передача группы');
  };

  const leave = async () => {
    const sure = await ConfirmDialog({
      title: 'Покинуть группу?',
      message: isOwner ? 'Группа останется — управлять ею станет кто-то из оставшихся участников. Вернуться можно только по приглашению.' : 'Вернуться можно только по приглашению.',
      confirmLabel: 'Покинуть',
      danger: true,
    });
    if (!sure) return;
    onClose();
    void store.leaveGroup(dm.id);
  };
  const remove = async () => {
    const sure = await ConfirmDialog({
      title: 'Удалить группу?',
      message: 'Переписка пропадёт у ВСЕХ участников вместе с историей. Отменить нельзя. Если нужно просто уйти — «Покинуть группу»: она останется у остальных.',
      confirmLabel: 'Удалить',
      danger: true,
    });
    if (!sure) return;
    onClose();
    void store.deleteGroup(dm.id);
  };

  const linkNote = link.status ?? (link.link ? `Действует до ${linkEndText(link.link)}. Войдёт любой, кому вы её отправите.` : 'Ссылка живёт двое суток. Пока её нет, в группу зовут только участники.');
  return (
    <Modal title="Настройки группы" onClose={onClose} можноЗакрыть={guard.можноЗакрыть} дрожь={guard.тревога} className="group-settings-modal">
      <label className="group-settings-field">
        <span>Название группы</span>
        <input className="input" value={name} maxLength={100} onChange={(event) => (setName(event.target.value), setRefusal(null))} />
      </label>

      <section className="group-settings-section" aria-label="Приглашение по ссылке">
        <h5 className="group-section-head">Приглашение по ссылке</h5>
        <div className="group-link-row">
          {link.link ? (
            <>
              <GroupLinkAddress link={link} />
              <button type="button" className="button danger" disabled={!link.canRevoke} onClick={link.revoke}>
                Отозвать
              </button>
            </>
          ) : (
            <button type="button" className="button secondary" disabled={!link.canCreate} onClick={link.create}>
              Создать ссылку
            </button>
          )}
        </div>
        <GroupLinkNote link={link} text={linkNote} />
      </section>

      <section className="group-settings-section" aria-label="Участники">
        <h5 className="group-section-head">
          Участники — {dm.members.length} из <span data-full={candidates.full ? '' : undefined}>{candidates.capacity}</span>
        </h5>
        <ul className="group-members">
          {dm.members.map((member) => (
            <li key={member.steamId64} className="group-member">
              <Avatar name={shown(member)} seed={member.steamId64} src={member.avatar} size={32} />
              <span className="group-member-name">{shown(member)}</span>
              {member.steamId64 === dm.createdBy ? <span className="group-member-owner">владелец</span> : null}
              {isOwner && member.steamId64 !== me ? (
                <span className="group-member-actions">
                  <button type="button" className="button secondary small" aria-label={`Передать группу ${shown(member)}`} onClick={() => void transfer(member)}>
                    Передать
                  </button>
                  <button type="button" className="button danger small" aria-label={`Удалить ${shown(member)} из группы`} onClick={() => void store.removeFromGroup(dm.id, member.steamId64)}>
                    Удалить
                  </button>
                </span>
              ) : null}
            </li>
          ))}
        </ul>
      </section>

      <section className="group-settings-section" aria-label="Кого позвать">
        <h5 className="group-section-head">Кого позвать</h5>
        {candidates.pool.length >= SEARCH_FROM ? <input className="input group-settings-search" type="search" placeholder="Поиск" aria-label="Поиск" value={query} onChange={(event) => setQuery(event.target.value)} /> : null}
        {candidates.hint ? (
          <p className="group-hint">
            {candidates.hint}{' '}
            <button type="button" className="link-button" disabled={candidates.load === 'loading' || candidates.retired} onClick={candidates.refresh}>
              Обновить
            </button>
          </p>
        ) : null}
        {candidates.visible.length === 0 ? (
          <p className="group-empty">{candidates.empty('выше')}</p>
        ) : (
          <ul className="group-members">
            {candidates.visible.map((person) => (
              <li key={person.steamId64} className="group-member">
                <Avatar name={candidates.shownName(person)} seed={person.steamId64} src={person.avatar} size={32} />
                <span className="group-member-name">{candidates.shownName(person)}</span>
                <button
                  type="button"
                  className="button secondary small"
                  disabled={candidates.full}
                  title={candidates.full ? `В группе не больше ${candidates.capacity} человек` : undefined}
                  onClick={() => void store.addToGroup(dm.id, person.steamId64)}
                >
                  Добавить
                </button>
              </li>
            ))}
          </ul>
        )}
      </section>

      <section className="group-settings-section" aria-label="Группа">
        <h5 className="group-section-head">Группа</h5>
        <div className="group-settings-leave">
          <button type="button" className="button danger" onClick={() => void leave()}>
            Покинуть группу
          </button>
          {isOwner ? (
            <button type="button" className="button danger" onClick={() => void remove()}>
              Удалить группу
            </button>
          ) : null}
        </div>
      </section>
      <UnsavedBar open={dirty || refusal !== null} тревога={guard.тревога} сохраняется={saving} отказ={refusal} onReset={reset} onSave={() => void save()} />
    </Modal>
  );
}
