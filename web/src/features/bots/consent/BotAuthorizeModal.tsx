// The consent dialog: which server, which of the asked rights, which channels, whether the bot reads
// messages or listens in voice, which events it gets and, given the guild's roles, which roles it
// holds and manages; "Добавить" or "Сохранить доступ", and after an uncertain save "Проверить
// состояние" instead of a second save.
import { useMemo, useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { Modal } from '../../../kit/Modal';
import { SelectBox } from '../../../kit/SelectBox';
import { can, hasPerm, maskOr, maskWithout, PERM, type Rank } from '../../../shared/permissionBits';
import { PERM_GROUPS } from '../../../shared/permissionCatalogue';
import { склонение } from '../../../shared/text';
import { BotTag, botErrorText } from '../../chat';
import { allEligible, assignableRoles, eligibleChannels, EVENTS, manageableRoles, MAX_CHANNELS, READING, readingAllowed, requestedMask, VOICE, withMask, withReading, type ConsentRole } from './consentRules';
import { RoleChoice } from './RoleChoice';
import { useConsent } from './useConsent';
import './consent.css';

export interface BotAuthorizeProps {
  applicationId: string;
  permissions: number | null;
  guildId: string | null;
  lockGuild: boolean;
  /** The guild's roles, the everyone role among them, with the manager's rank that bounds them. */
  roles?: { list: readonly ConsentRole[]; managerRank: Rank };
  onClose: () => void;
  onDone: (guildId: string) => void;
}

export function BotAuthorizeModal({ applicationId, permissions, guildId: preselected, lockGuild, roles, onClose, onDone }: BotAuthorizeProps) {
  const consent = useConsent(applicationId, permissions, preselected, lockGuild);
  const { card, guild, grant, setGrant, done } = consent;
  const [filter, setFilter] = useState('');
  const asked = requestedMask(permissions, card);
  const name = card?.application.name || 'Приложение';
  const installed = guild?.installation != null;
  const title = done ? (done.fresh ? `Добавить «${name}»` : `Доступ «${name}»`) : installed ? `Доступ «${name}»` : `Добавить «${name}»`;
  const eligible = useMemo(() => (guild && grant ? eligibleChannels(guild, grant.permissions) : []), [guild, grant]);
  const shownChannels = useMemo(() => {
    const chat = guild?.channels.filter((channel) => channel.type === 'text' || channel.type === 'voice') ?? [];
    const needle = filter.trim().toLocaleLowerCase('ru');
    return (needle ? chat.filter((channel) => channel.name.toLocaleLowerCase('ru').includes(needle)) : chat).slice(0, 100);
  }, [guild, filter]);
  const canSave = guild && grant && card?.application.available && grant.channelIds.length > 0 && !consent.loading && !consent.uncertain && !done && !consent.cardError;

  const primary = consent.uncertain ? (
    <button type="button" className="dev-button primary" disabled={consent.loading} onClick={consent.check}>
      Проверить состояние
    </button>
  ) : consent.guildError?.retryable ? (
    <button type="button" className="dev-button primary" onClick={consent.retryGuild}>
      Повторить
    </button>
  ) : (
    <button type="button" className="dev-button primary" disabled={!canSave || consent.saving} onClick={() => void consent.save().then((id) => id && onDone(id))}>
      {installed ? 'Сохранить доступ' : 'Добавить'}
    </button>
  );
  const footer = done ? (
    <button type="button" className="dev-button primary" onClick={onClose}>
      Готово
    </button>
  ) : consent.cardError ? (
    <>
      <button type="button" className="dev-button" onClick={onClose}>
        Закрыть
      </button>
      {consent.cardError.retryable ? (
        <button type="button" className="dev-button primary" onClick={consent.readCard}>
          Повторить
        </button>
      ) : null}
    </>
  ) : (
    <>
      <button type="button" className="dev-button" onClick={onClose}>
        Отмена
      </button>
      {primary}
    </>
  );

  const toggleBit = (bit: number, on: boolean) => guild && grant && setGrant(withMask(grant, guild, on ? maskOr(grant.permissions, bit) : maskWithout(grant.permissions, bit)));
  const offered = grant ? maskOr(asked, guild?.installation?.permissions ?? 0) : asked;
  const locked = consent.saving || consent.uncertain || done !== null;
  return (
    <Modal title={title} onClose={onClose} footer={footer} переходНеЗакрывает>
      <div className="consent">
        {card ? (
          <div className="consent-head">
            <Avatar name={name} seed={card.application.serviceId} src={card.application.botAvatar ?? card.application.icon} size={48} />
            <div>
              <p className="consent-name">
                {name}
                <BotTag />
              </p>
              <p className="dev-hint">
                {card.application.ownerName ? `Разработчик: ${card.application.ownerName}` : 'Разработчик неизвестен'} ·{' '}
                {card.application.installCount > 0 ? `на ${card.application.installCount} ${склонение(card.application.installCount, ['сервере', 'серверах', 'серверах'])}` : 'пока ни на одном сервере'}
              </p>
              {card.application.description ? <p className="consent-desc">{card.application.description}</p> : null}
            </div>
          </div>
        ) : null}
        {card && !card.application.available ? <p className="dev-note">{botErrorText('bot_app_offline')}</p> : null}
        {consent.cardError ? (
          <p role="alert" className="dev-error">
            {consent.cardError.text}
          </p>
        ) : null}
        {done ? (
          <p role="status" className="consent-done">
            {done.fresh ? `«${name}» добавлен на сервер «${done.guildName}». Его роль и команды уже там.` : `Доступ «${name}» на сервере «${done.guildName}» обновлён.`}
          </p>
        ) : null}
        {card && !consent.cardError && !done ? (
          <>
            <section className="consent-section">
              <h4>Сервер</h4>
              <SelectBox
                label="Сервер"
                placeholder="Выберите сервер"
                value={consent.guildId}
                disabled={locked || lockGuild}
                options={[{ value: '', label: 'Выберите сервер', disabled: true }, ...card.guilds.map((item) => ({ value: item.id, label: item.name, hint: item.installed ? 'уже добавлен' : undefined }))]}
                onChange={consent.setGuildId}
              />
              <p className="dev-hint">{card.guilds.length > 0 ? 'Только серверы, где у вас есть право «Управление сервером».' : 'Нет серверов, куда вы можете добавить бота: нужно право «Управление сервером».'}</p>
              {consent.guildError ? (
                <p role="alert" className="dev-error">
                  {consent.guildError.text}
                </p>
              ) : null}
              {installed ? <p className="dev-hint">Бот уже на этом сервере — сохранение обновит его доступ.</p> : null}
            </section>
            {guild && grant ? (
              <>
                <section className="consent-section">
                  <h4>Права</h4>
                  {PERM_GROUPS.map((group) => {
                    const items = group.items.filter((item) => item.key !== 'ADMIN' && hasPerm(offered, item.key));
                    if (items.length === 0) return null;
                    return (
                      <fieldset key={group.title} className="dev-perm-group">
                        <legend>{group.title}</legend>
                        {items.map((item) => {
                          const lacking = !can(guild.permissions, PERM[item.key]);
                          const view = item.key === 'VIEW_CHANNEL';
                          return (
                            <label key={item.key} className="dev-check" title={view ? 'Без него бот не видит каналов.' : lacking ? 'У вас на этом сервере нет этого права.' : item.desc}>
                              <input type="checkbox" checked={hasPerm(grant.permissions, item.key)} disabled={locked || view || lacking} onChange={(event) => toggleBit(PERM[item.key], event.target.checked)} />
                              {item.label}
                            </label>
                          );
                        })}
                      </fieldset>
                    );
                  })}
                </section>
                <details className="consent-section" open={eligible.length === 0}>
                  <summary>
                    Каналы — {grant.channelIds.length} из {Math.min(eligible.length, MAX_CHANNELS)}
                  </summary>
                  <p className="dev-hint">Бот работает только в отмеченных каналах (до 100). Серым — каналы, где ваших прав меньше, чем вы выдаёте.</p>
                  {guild.channels.length > 8 ? <input className="dev-input" aria-label="Найти канал" placeholder="Найти канал" value={filter} onChange={(event) => setFilter(event.target.value)} /> : null}
                  <div className="dev-actions">
                    <button type="button" className="dev-button" disabled={locked} onClick={() => setGrant(allEligible(grant, guild))}>
                      Отметить подходящие
                    </button>
                    <button type="button" className="dev-button" disabled={locked} onClick={() => setGrant({ ...grant, channelIds: [] })}>
                      Снять все
                    </button>
                  </div>
                  <div className="consent-channels">
                    {shownChannels.length === 0 ? <p className="dev-hint">Каналов не найдено.</p> : null}
                    {shownChannels.map((channel) => {
                      const chosen = grant.channelIds.includes(channel.id);
                      const fits = eligible.includes(channel);
                      return (
                        <label key={channel.id} className="dev-check" data-unfit={fits ? undefined : ''}>
                          <input
                            type="checkbox"
                            checked={chosen}
                            disabled={locked || !fits || (!chosen && grant.channelIds.length >= MAX_CHANNELS)}
                            onChange={(event) => setGrant({ ...grant, channelIds: event.target.checked ? [...grant.channelIds, channel.id] : grant.channelIds.filter((id) => id !== channel.id) })}
                          />
                          {channel.type === 'voice' ? '🔊 ' : '# '}
                          {channel.name}
                        </label>
                      );
                    })}
                  </div>
                </details>
                {readingAllowed(guild, card) ? (
                  <section className="consent-section">
                    <label className="dev-check">
                      <input type="checkbox" checked={grant.readMessages} disabled={locked || !can(grant.permissions, READING)} onChange={(event) => setGrant(withReading(grant, event.target.checked))} />
                      Разрешить читать сообщения
                    </label>
                    <p className="dev-hint">{can(grant.permissions, READING) ? 'Бот получит текст сообщений в отмеченных каналах.' : 'Нужны права «Просмотр каналов» и «Читать историю сообщений».'}</p>
                  </section>
                ) : guild.installation?.readMessages ? (
                  <p className="dev-hint">Разработчик больше не просит читать сообщения: после сохранения бот перестанет их получать.</p>
                ) : null}
                <details className="consent-section">
                  <summary>Дополнительно</summary>
                  <label className="dev-check">
                    <input type="checkbox" checked={grant.listenVoice} disabled={locked || !can(grant.permissions, VOICE)} onChange={(event) => setGrant({ ...grant, listenVoice: event.target.checked })} />
                    Слушать голосовые каналы
                  </label>
                  <p className="dev-hint">Нужно право «Подключаться»; только отмеченные голосовые каналы.</p>
                  <fieldset className="dev-perm-group">
                    <legend>События для бота</legend>
                    {EVENTS.filter((item) => !item.reading || readingAllowed(guild, card)).map((item) => (
                      <label key={item.event} className="dev-check">
                        <input
                          type="checkbox"
                          checked={grant.events.includes(item.event)}
                          disabled={locked || (item.reading && !grant.readMessages)}
                          onChange={(event) => setGrant({ ...grant, events: event.target.checked ? [...grant.events, item.event] : grant.events.filter((value) => value !== item.event) })}
                        />
                        {item.label}
                      </label>
                    ))}
                  </fieldset>
                  {roles ? (
                    <>
                      <RoleChoice
                        legend="Роли для правил каналов и старшинства"
                        roles={assignableRoles(roles.list)}
                        chosen={grant.roleIds}
                        disabled={locked}
                        rank={roles.managerRank}
                        mine={guild.permissions}
                        onChange={(roleIds) => setGrant({ ...grant, roleIds })}
                      />
                      <RoleChoice
                        legend="Роли, которыми бот может управлять"
                        roles={manageableRoles(roles.list)}
                        chosen={grant.managedRoleIds}
                        disabled={locked || !can(grant.permissions, PERM.MANAGE_ROLES)}
                        rank={roles.managerRank}
                        mine={guild.permissions}
                        onChange={(managedRoleIds) => setGrant({ ...grant, managedRoleIds })}
                      />
                    </>
                  ) : null}
                </details>
                <p className="dev-hint">Бот получит только отмеченное. Личные переписки ему недоступны; снять бота можно в «Настройках сервера → Интеграции».</p>
              </>
            ) : null}
          </>
        ) : null}
        {consent.note ? (
          <p role="alert" className="dev-error">
            {consent.note}
          </p>
        ) : null}
        <p role="status" className="dev-loading">
          {consent.loading ? 'Загружаем…' : null}
        </p>
      </div>
    </Modal>
  );
}
