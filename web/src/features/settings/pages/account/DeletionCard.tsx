// Account deletion: owned servers first (passed on, or deleted after their name is typed), what
// goes and what stays, then the password, the second factor and the typed word.
import { useState } from 'react';
import { promptDialog } from '../../../../kit/confirm';
import { notice } from '../../../../kit/notice';
import { deletionSignOut } from '../../../../services/session/logout';
import { useSession } from '../../../../services/session/useSession';
import { codeDigits } from '../../../../shared/accountRules';
import { склонение } from '../../../../shared/text';
import type { DeletionState } from '../../../../shared/wire/account';
import { deleteGuild, transferGuild } from '../../../../store';
import { accountRefusalText } from './accountRefusalText';
import { cancelDeletion, readDeletion, requestDeletion } from './accountRequests';
import { RowMessage } from './AccountRow';
import { SecondFactorEntry } from './SecondFactorEntry';

const GOES = [
  'профиль: имя, аватар, «о себе», статус',
  'почта, пароль и второй фактор',
  'все настройки и порядок серверов',
  'друзья, заявки, блокировки, прозвища',
  'участие на серверах и роли',
  'реакции, голоса в опросах, приглашения',
  'обращения в поддержку вместе с перепиской',
];
const STAYS = [
  'ваши сообщения и файлы — они часть чужих разговоров. Автором станет «Удалённый пользователь»',
  'личные переписки — иначе собеседник потеряет разговор целиком',
  'баны, которые вам выдали на серверах',
  'записи модерации: жалобы и журнал действий администрации',
];

function Lines({ title, lines }: { title: string; lines: readonly string[] }) {
  return (
    <div>
      <h5>{title}</h5>
      <ul>
        {lines.map((line) => (
          <li key={line}>{line}</li>
        ))}
      </ul>
    </div>
  );
}

const longDate = (iso: string) => new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long', year: 'numeric' }).format(new Date(iso)).replace(/\s?г\.$/, '');

/** Whether the typed confirmation is the word, whatever its case and surrounding blanks. */
export const deletionWordTyped = (text: string) => text.trim().toUpperCase() === 'УДАЛИТЬ';

function OwnedGuild({ guild, onChanged }: { guild: DeletionState['ownedGuilds'][number]; onChanged: () => void }) {
  const [heir, setHeir] = useState('');
  const [busy, setBusy] = useState(false);

  async function transfer() {
    setBusy(true);
    const outcome = await transferGuild(guild.id, heir);
    setBusy(false);
    if (outcome.ok) notice(`Сервер «${guild.name}» передан.`, 'передача сервера', 'успех');
    onChanged();
  }

  async function remove() {
    const typed = await promptDialog({
      title: `Удалить сервер «${guild.name}»?`,
      message: 'Сервер, все каналы и переписка будут удалены для всех. Необратимо.',
      confirmLabel: 'Удалить',
      danger: true,
      input: { placeholder: 'название сервера', hint: 'Наберите название сервера, чтобы подтвердить.' },
    });
    if (typed === null || typed.trim() !== guild.name.trim()) return;
    setBusy(true);
    const outcome = await deleteGuild(guild.id);
    setBusy(false);
    if (outcome.ok) notice(`Сервер «${guild.name}» удалён.`, 'удаление сервера', 'успех');
    onChanged();
  }

  return (
    <li className="acc-guild">
      <div>
        <strong>{guild.name}</strong>
        <span className="acc-hint">{`${guild.members} ${склонение(guild.members, ['участник', 'участника', 'участников'])}`}</span>
      </div>
      <label className="acc-field">
        <span>Кому передать сервер</span>
        <select value={heir} onChange={(event) => setHeir(event.target.value)}>
          <option value="">Передать участнику…</option>
          {guild.candidates.map((candidate) => (
            <option key={candidate.steamId64} value={candidate.steamId64}>
              {candidate.name}
            </option>
          ))}
        </select>
      </label>
      <div className="acc-actions">
        <button type="button" className="acc-button" disabled={heir === '' || busy} onClick={() => void transfer()}>
          Передать
        </button>
        <button type="button" className="acc-button danger" disabled={busy} onClick={() => void remove()}>
          Удалить сервер
        </button>
      </div>
    </li>
  );
}

export function DeletionCard({ local, mfaOff, owner }: { local: boolean; mfaOff: boolean; owner: () => boolean }) {
  const deleteAfter = useSession((state) => (typeof state.user?.deleteAfter === 'string' ? state.user.deleteAfter : null));
  const [cancelled, setCancelled] = useState(false);
  const [open, setOpen] = useState(false);
  const [state, setState] = useState<DeletionState | null>(null);
  const [password, setPassword] = useState('');
  const [code, setCode] = useState('');
  const [word, setWord] = useState('');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);

  async function load() {
    const result = await readDeletion();
    if (!owner()) return;
    if (result.ok) setState(result.data);
    else setMessage(accountRefusalText(result.fail));
  }

  async function keep() {
    setBusy(true);
    const result = await cancelDeletion();
    setBusy(false);
    if (!owner()) return;
    if (!result.ok) return notice('Не получилось отменить — удаление всё ещё назначено.', 'аккаунт', 'отказ');
    setCancelled(true);
    notice('Удаление отменено.', 'аккаунт', 'успех');
  }

  async function submit() {
    setBusy(true);
    setMessage(null);
    const result = await requestDeletion(local ? password : '', local ? codeDigits(code, 12) : '');
    setBusy(false);
    setPassword('');
    setCode('');
    if (!owner()) return;
    if (result.ok) return void deletionSignOut();
    setMessage(accountRefusalText(result.fail));
    if (result.fail.error === 'owns-guilds') void load();
  }

  if (deleteAfter && !cancelled) {
    return (
      <section className="acc-card danger-zone" aria-label="Аккаунт будет удалён">
        <h4>Аккаунт будет удалён</h4>
        <p>{`Всё будет стёрто ${longDate(deleteAfter)}. До этого дня решение можно отменить.`}</p>
        <button type="button" className="acc-button primary" disabled={busy} onClick={() => void keep()}>
          Оставить аккаунт
        </button>
      </section>
    );
  }

  const days = state?.days ?? 14;
  const owned = state?.ownedGuilds ?? [];
  const ready = state !== null && owned.length === 0 && deletionWordTyped(word) && (!local || password !== '') && !busy;
  return (
    <section className="acc-card danger-zone" aria-label="Удалить аккаунт">
      <h4>Удалить аккаунт</h4>
      <p>{`Аккаунт будет удалён через ${days} ${склонение(days, ['день', 'дня', 'дней'])}. Всё это время решение можно отменить — просто войдите снова.`}</p>
      {!open ? (
        <button
          type="button"
          className="acc-button danger"
          onClick={() => {
            setOpen(true);
            void load();
          }}
        >
          Удалить аккаунт
        </button>
      ) : (
        <div className="acc-form">
          {owned.length > 0 ? (
            <>
              <p className="acc-warn">Сначала разберитесь с серверами, которыми вы владеете. Передайте их другому участнику или удалите — иначе сообщество останется без хозяина.</p>
              <ul className="acc-guilds">
                {owned.map((guild) => (
                  <OwnedGuild key={guild.id} guild={guild} onChanged={() => void load()} />
                ))}
              </ul>
            </>
          ) : null}
          <div className="acc-lists">
            <Lines title="Что удалится навсегда" lines={GOES} />
            <Lines title="Что останется у других" lines={STAYS} />
          </div>
          <p className="acc-warn">
            {local
              ? 'После удаления адрес почты и имя пользователя освободятся, но вернуть этот аккаунт будет нельзя.'
              : 'Войти этим аккаунтом Steam снова будет нельзя — номер Steam останется занят удалённым аккаунтом навсегда.'}
          </p>
          {local ? (
            <>
              <label className="acc-field">
                <span>Пароль</span>
                <input type="password" autoComplete="current-password" value={password} onChange={(event) => setPassword(event.target.value)} />
              </label>
              {!mfaOff ? (
                <div className="acc-field">
                  <span>Код второго фактора</span>
                  <SecondFactorEntry value={code} onChange={setCode} />
                </div>
              ) : null}
            </>
          ) : null}
          <label className="acc-field">
            <span>Наберите УДАЛИТЬ, чтобы подтвердить</span>
            <input value={word} autoComplete="off" onChange={(event) => setWord(event.target.value)} />
          </label>
          <div className="acc-actions">
            <button type="button" className="acc-button danger" disabled={!ready} onClick={() => void submit()}>
              Удалить аккаунт
            </button>
            <button
              type="button"
              className="acc-button"
              onClick={() => {
                setOpen(false);
                setPassword('');
                setCode('');
                setWord('');
                setMessage(null);
              }}
            >
              Отмена
            </button>
          </div>
        </div>
      )}
      <RowMessage text={message} />
    </section>
  );
}
