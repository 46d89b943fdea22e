// "История действий": the bot's recent actions, its kept role operations or its filter refusals,
// each folded open with what was recorded of it.
import { useState } from 'react';
import { BotReadStates } from './BotReadStates';
import { RightsList } from './RightsList';
import { PROJECTION_LABEL, REFUSAL_LABEL, actionLabel } from './botSectionWords';
import { botDate } from './botWords';
import { activitySchema, type ActivityEntry, type PolicyRefusal, type RoleOperation } from './botSectionsWire';
import { Pager, usePagedBotRead } from './usePagedBotRead';

const KINDS = [
  ['actions', 'Последние действия', null],
  ['roles', 'Сохранённые операции с ролями', 'Отдельные квитанции операций с ролями сохраняются независимо от короткого журнала действий. Это история запросов, а не текущий список ролей участников.'],
  ['refusals', 'Отказы фильтра сообщений', 'Отдельно сохраняются последние 32 отказа фильтра и их причины. Текст сообщений, личных ответов и значения форм в этот журнал не записываются. Решение о бане принимает модератор.'],
] as const;
type Kind = (typeof KINDS)[number][0];

function RoleFold({ op }: { op: RoleOperation }) {
  return (
    <details>
      <summary>
        {op.roleName} · {op.desiredPresent ? 'выдача' : 'снятие'}
      </summary>
      <p>Участник: {op.targetUserId}</p>
      <p>
        Доступ согласовал: {op.installerId}. Владелец приложения: {op.responsibleOwnerId}.
      </p>
      <p>
        Установка: {op.installationId}, версия {op.installationVersion}. Версия токена: {op.tokenVersion}.
      </p>
      <p>
        Роль: {op.roleId}, позиция {op.rolePosition}.
      </p>
      <p>{op.changed ? 'Изменение роли записано.' : 'Роль уже была в запрошенном состоянии.'}</p>
      <p>{PROJECTION_LABEL[op.projectionState]}. Фактическое завершение голосового доступа не подтверждено.</p>
      <p>Права роли на момент запроса:</p>
      <RightsList mask={op.rolePermissions} label={`Права роли ${op.roleName}`} />
    </details>
  );
}

function RefusalFold({ refusal }: { refusal: PolicyRefusal }) {
  return (
    <details>
      <summary>
        {REFUSAL_LABEL[refusal.reason]} · {refusal.private ? 'личный ответ' : 'сообщение в канал'}
      </summary>
      <p>
        Установка: {refusal.installationId}, версия {refusal.installationVersion}. Токен: версия {refusal.tokenVersion}. Версия модерации бота: {refusal.moderationRevision}.
      </p>
      <p>
        Владелец приложения: {refusal.responsibleOwnerId}. Номер попытки: {refusal.commandId}.
      </p>
      {refusal.policyRevision !== null ? <p>Версия правил: {refusal.policyRevision}.</p> : null}
      {refusal.ruleId !== null ? <p>Правило: {refusal.ruleId}.</p> : null}
      <p>Отпечаток содержимого: {refusal.contentDigest}.</p>
      <p className="admin-muted">Это сохранённая причина отказа. Запись не означает, что сообщение было опубликовано.</p>
    </details>
  );
}

function Entry({ entry }: { entry: ActivityEntry }) {
  return (
    <li>
      <strong>{actionLabel(entry.action)}</strong>
      <div className="admin-muted">
        {botDate(entry.createdAt)} · {entry.actorId}
      </div>
      {entry.channelId !== null ? <div className="admin-muted">Канал: {entry.channelId}</div> : null}
      {entry.guildId !== null ? <div className="admin-muted">Сервер: {entry.guildId}</div> : null}
      {entry.targetId !== null ? <div className="admin-muted">Объект: {entry.targetId}</div> : null}
      {entry.roleOperation !== null ? <RoleFold op={entry.roleOperation} /> : null}
      {entry.policyRefusal !== null ? <RefusalFold refusal={entry.policyRefusal} /> : null}
    </li>
  );
}

function Page({ path }: { path: string }) {
  const read = usePagedBotRead(path, activitySchema);
  return (
    <>
      <BotReadStates read={read}>
        {({ items }) => (
          <ul className="admin-plain">
            {items.map((entry) => (
              <Entry key={entry.id} entry={entry} />
            ))}
          </ul>
        )}
      </BotReadStates>
      <Pager read={read} />
    </>
  );
}

export function Activity({ appPath, retention }: { appPath: string; retention: number }) {
  const [kind, setKind] = useState<Kind>('actions');
  const help = KINDS.find(([id]) => id === kind)?.[2] ?? null;
  return (
    <section aria-label="История действий">
      <h4>История действий</h4>
      <p className="admin-muted">Сохранено до {retention} последних действий. Это ограниченный журнал, а не полная запись за всё время.</p>
      <label className="admin-field">
        Показать
        <select value={kind} onChange={(event) => setKind(KINDS.find(([id]) => id === event.target.value)?.[0] ?? 'actions')}>
          {KINDS.map(([id, label]) => (
            <option key={id} value={id}>
              {label}
            </option>
          ))}
        </select>
      </label>
      {help !== null ? <p className="admin-muted">{help}</p> : null}
      <Page key={kind} path={`${appPath}/activity?kind=${kind}`} />
    </section>
  );
}
