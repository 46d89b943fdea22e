// "Пригласить в групповой чат": several people added at once up to the free seats, or the group's link.
import { useRef, useState } from 'react';
import { Modal } from '../../kit/Modal';
import { captureSessionOwner } from '../../services/session/useSession';
import { склонение } from '../../shared/text';
import type { DmSummary } from '../../shared/wire/people';
import * as store from '../../store';
import { PersonField, PersonList, PersonRow, type ChosenPerson } from '../chat';
import { linkEndText } from './groupLink';
import { GroupLinkAddress, GroupLinkNote } from './GroupLinkParts';
import { useGroupCandidates } from './useGroupCandidates';
import { useGroupLink } from './useGroupLink';
import './groups.css';

export interface GroupInviteModalProps {
  dm: DmSummary;
  onClose: () => void;
}

const WORKERS = 4;

export function GroupInviteModal({ dm, onClose }: GroupInviteModalProps) {
  const [query, setQuery] = useState('');
  const [chosen, setChosen] = useState<ChosenPerson[]>([]);
  const [adding, setAdding] = useState(false);
  const [result, setResult] = useState<string | null>(null);
  const [owner] = useState(() => captureSessionOwner());
  const open = useRef(true);
  const list = useRef<HTMLDivElement>(null);
  const candidates = useGroupCandidates(dm, query);
  const link = useGroupLink(dm.id);
  const seatsAfter = candidates.left - chosen.length;

  const subtitle = candidates.full
    ? `Группа заполнена: в ней не больше ${candidates.capacity} ${склонение(candidates.capacity, ['человека', 'человек', 'человек'])}.`
    : seatsAfter > 0
      ? `Вы можете добавить ещё ${seatsAfter} ${склонение(seatsAfter, ['человека', 'человека', 'человек'])}.`
      : 'Выбраны все свободные места.';
  const isChosen = (id: string) => chosen.some((person) => person.steamId64 === id);
  const refusal = (id: string) => (adding ? 'Добавляем выбранных людей' : !isChosen(id) && seatsAfter <= 0 ? `В группе не больше ${candidates.capacity} человек` : null);
  const toggle = (person: ChosenPerson) => {
    if (refusal(person.steamId64)) return;
    setChosen((now) => (now.some((one) => one.steamId64 === person.steamId64) ? now.filter((one) => one.steamId64 !== person.steamId64) : [...now, { steamId64: person.steamId64, name: person.name, avatar: person.avatar }]));
  };

  const add = async () => {
    if (adding || chosen.length === 0) return;
    setAdding(true);
    setResult(null);
    const queue = [...chosen];
    const outcomes = new Map<string, boolean | null>();
    const worker = async () => {
      for (let next = queue.shift(); next; next = queue.shift()) outcomes.set(next.steamId64, await store.addToGroup(dm.id, next.steamId64, { тихо: true }));
    };
    await Promise.all(Array.from({ length: Math.min(WORKERS, chosen.length) }, worker));
    const added = chosen.filter((person) => outcomes.get(person.steamId64) === true);
    const refused = chosen.filter((person) => outcomes.get(person.steamId64) === false);
    const unknown = chosen.filter((person) => outcomes.get(person.steamId64) === null);
    if (!owner()) return;
    if (added.length > 0) void store.loadDms();
    if (!open.current) {
      if (unknown.length > 0) store.showToast({ id: `group-invite-${dm.id}`, authorName: 'Не всех удалось добавить в группу', preview: 'Сервер не ответил. Откройте «Пригласить» и повторите — дважды никто не добавится.' });
      return;
    }
    setAdding(false);
    if (added.length === chosen.length) return onClose();
    setChosen(unknown);
    const lines: string[] = [];
    if (unknown.length > 0) lines.push(`Сервер не ответил${added.length > 0 ? ' — добавлены не все' : ''}. Оставшиеся отмечены: нажмите «Добавить» ещё раз, дважды никто не добавится.`);
    if (refused.length > 0) lines.push(`Не добавлены: ${refused.map((person) => person.name).join(', ')} — причина в уведомлении.`);
    setResult(lines.join(' '));
  };

  const enter = () => {
    const free = candidates.visible.filter((person) => !isChosen(person.steamId64));
    if (query.trim() !== '' && candidates.visible.length === 1 && free.length === 1) {
      toggle(free[0]);
      setQuery('');
    } else void add();
  };

  const placeholder = link.pending ? 'Состояние ссылки меняется…' : link.read === 'failed' ? 'Не удалось узнать ссылку' : link.read === 'done' ? 'Ссылки пока нет' : 'Проверяем, есть ли ссылка…';
  const note = link.status ?? (link.link ? `Ваша ссылка-приглашение действительна до ${linkEndText(link.link)}.` : 'Ссылка живёт двое суток — войдёт любой, кому вы её отправите.');
  return (
    <Modal
      title="Пригласить в групповой чат"
      подпись={subtitle}
      onClose={() => {
        open.current = false;
        onClose();
      }}
      className="group-invite-modal"
      footer={
        <div className="group-link-foot">
          <span className="group-link-label">Или отправьте ссылку-приглашение</span>
          <div className="group-link-row">
            {link.link ? (
              <GroupLinkAddress link={link} />
            ) : (
              <>
                <span className="group-link-placeholder">{placeholder}</span>
                <button type="button" className="button secondary" disabled={!link.canCreate} onClick={link.create}>
                  Создать
                </button>
              </>
            )}
          </div>
          <GroupLinkNote link={link} text={note} />
        </div>
      }
    >
      <div className="group-invite-pick">
        <PersonField
          фишки={chosen}
          запрос={query}
          задатьЗапрос={setQuery}
          снять={(id) => setChosen((now) => now.filter((person) => person.steamId64 !== id))}
          onEnter={enter}
          подсказка={chosen.length > 0 ? 'Добавить ещё' : 'Поиск'}
          имяПоля="Поиск среди тех, кого можно позвать"
          список={list}
          disabled={adding || candidates.full}
        />
        <button type="button" className="button primary" disabled={adding || chosen.length === 0} onClick={() => void add()}>
          Добавить
        </button>
      </div>
      {result ? (
        <p className="group-invite-result" role="alert">
          {result}
        </p>
      ) : null}
      <p className="group-hint">Добавляйте друзей или участников своих серверов в групповые чаты.</p>
      {candidates.hint ? (
        <p className="group-hint">
          {candidates.hint}{' '}
          <button type="button" className="link-button" disabled={candidates.load === 'loading' || candidates.retired} onClick={candidates.refresh}>
            Обновить
          </button>
        </p>
      ) : null}
      <h5 className="group-section-head">Кого позвать</h5>
      <PersonList
        элементы={candidates.visible}
        прокрутка={list}
        имя="Кого позвать"
        пусто={<p className="group-empty">{candidates.empty('ниже')}</p>}
        строка={(person) => <PersonRow к={person} прозвище={candidates.shownName(person) !== person.name ? candidates.shownName(person) : null} отмечен={isChosen(person.steamId64)} нельзя={refusal(person.steamId64)} переключить={() => toggle(person)} />}
      />
    </Modal>
  );
}
