// One installation opened on the bot card: the access it was granted, and two checks of it: its
// rights in one of its channels as the rules stand now, and the messages it sent (drawn inert).
import { useState } from 'react';
import { BotBodyReview } from '../../chat';
import { BotReadStates } from './BotReadStates';
import { RightsList } from './RightsList';
import { agreed, guildOf } from './botSectionWords';
import { botDate } from './botWords';
import { channelRightsSchema, sentMessagesSchema, type Installation } from './botSectionsWire';
import { Pager, usePagedBotRead } from './usePagedBotRead';
import { useBotRead } from './useBotRead';

const listOr = (items: readonly string[], none: string) => (items.length > 0 ? items.join(', ') : none);

function ChannelRights({ base, install }: { base: string; install: Installation }) {
  const [channel, setChannel] = useState(install.channelIds[0]);
  const read = useBotRead(`${base}/permissions?channelId=${encodeURIComponent(channel)}`, channelRightsSchema);
  return (
    <div>
      <label className="admin-field">
        Канал
        <select value={channel} onChange={(event) => setChannel(event.target.value)}>
          {install.channelIds.map((id) => (
            <option key={id} value={id}>
              {id}
            </option>
          ))}
        </select>
      </label>
      <BotReadStates read={read}>
        {(rights) => (
          <>
            <p>
              Канал: {rights.channelName ?? rights.channelId}. {rights.state === 'current' ? 'Права проверены по текущим правилам.' : 'Доступ сейчас запрещён.'}
            </p>
            <p className="admin-muted">Разрешения по текущим правилам канала:</p>
            <RightsList mask={rights.effectivePermissions} label="Разрешения по текущим правилам канала" />
            <p className="admin-muted">Прослушивание голоса: {agreed(rights.listenVoiceConsent)}. Приём звука ещё не подключён.</p>
            <p className="admin-muted">С учётом запретов на отправку сообщений:</p>
            <RightsList mask={rights.writePermissions} label="С учётом запретов на отправку сообщений" />
            <p className="admin-muted">Доступ к чтению, конкретной команде и голосу дополнительно проверяется при самом действии.</p>
            <p className="admin-muted">Роли: {listOr(rights.roles.map((role) => role.name), 'не назначены')}.</p>
            <details>
              <summary>Роли в согласованной области управления</summary>
              <p className="admin-muted">Показаны текущие права этих ролей. При выдаче или снятии дополнительно проверяются старшинство бота, установщика и участника.</p>
              <ul className="admin-plain">
                {rights.managedRoles.map((role) => (
                  <li key={role.id}>
                    <strong>{role.name ?? 'Роль удалена'}</strong> <span className="admin-muted">{role.id}</span>
                    {role.position !== null ? <div className="admin-muted">Позиция: {role.position}</div> : null}
                    {role.permissions !== null ? <RightsList mask={role.permissions} label={`Права роли ${role.name ?? role.id}`} /> : null}
                  </li>
                ))}
              </ul>
            </details>
          </>
        )}
      </BotReadStates>
    </div>
  );
}

function SentMessages({ base, botName }: { base: string; botName: string }) {
  const read = usePagedBotRead(`${base}/messages`, sentMessagesSchema);
  return (
    <div>
      <p className="admin-muted">Исходящие сообщения бота, включая ещё не истёкшие личные ответы. Элементы показаны для проверки и не выполняют команды.</p>
      <p className="admin-muted">Указаны версии доступа при отправке. Текущие права доступны в установках.</p>
      <BotReadStates read={read}>
        {({ sourceKind, items }) => (
          <>
            {items.length === 0 ? <p className="admin-muted">В сохранённой истории этой страницы записей нет.</p> : null}
            <ul className="admin-plain">
              {items.map((message) => (
                <li key={message.id} className="admin-panel">
                  <p className="admin-muted">
                    {botDate(message.createdAt)} · канал {message.channelId}
                    {message.privateUserId !== null ? ` · личный ответ для ${message.privateUserId}` : ''}
                  </p>
                  <BotBodyReview viaWebhook={sourceKind === 'webhook'} displayName={message.displayName ?? botName} body={message.body} />
                  <p className="admin-muted">
                    Версия установки при отправке: {message.installationVersion}. Версия токена: {message.tokenVersion}.
                  </p>
                  {message.interactionId !== null ? <p className="admin-muted">Ответ на взаимодействие {message.interactionId}.</p> : null}
                  {message.policyRevision !== null ? <p className="admin-muted">Версия правил проверки: {message.policyRevision}.</p> : null}
                  <p className="admin-muted">{message.id}</p>
                </li>
              ))}
            </ul>
          </>
        )}
      </BotReadStates>
      <Pager read={read} />
    </div>
  );
}

export function InstallationDetail({ appPath, install, botName }: { appPath: string; install: Installation; botName: string }) {
  const [tab, setTab] = useState<'rights' | 'messages'>('rights');
  const base = `${appPath}/installations/${encodeURIComponent(install.id)}`;
  const guild = guildOf(install);
  return (
    <div className="admin-panel" aria-label={`${guild}: выданный доступ`} role="region">
      <h5>{guild}: выданный доступ</h5>
      <RightsList mask={install.permissions} label="Выданный доступ" />
      <p className="admin-muted">События: {listOr(install.events, 'не подписан')}.</p>
      <p className="admin-muted">Роли: {listOr(install.roleIds, 'не назначены')}.</p>
      <p className="admin-muted">Может выдавать и снимать роли: {listOr(install.managedRoleIds, 'не разрешено')}.</p>
      <div role="toolbar" aria-label="Проверка установки" className="admin-actions">
        {(
          [
            ['rights', 'Права в канале'],
            ['messages', 'Сообщения бота'],
          ] as const
        ).map(([id, label]) => (
          <button key={id} type="button" className={`admin-button${tab === id ? ' primary' : ''}`} aria-pressed={tab === id} onClick={() => setTab(id)}>
            {label}
          </button>
        ))}
      </div>
      {tab === 'rights' ? install.channelIds.length > 0 ? <ChannelRights base={base} install={install} /> : null : <SentMessages base={base} botName={botName} />}
    </div>
  );
}
