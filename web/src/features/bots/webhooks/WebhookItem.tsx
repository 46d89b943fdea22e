// One webhook of the list: its header with the badges of its address, and when open the editor,
// the note of its address's state, its activity and the four actions.
import { useRef } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { ConfirmDialog } from '../../../kit/confirm';
import { склонение, relativeTime } from '../../../shared/text';
import { botErrorText } from '../../chat';
import { dayText } from '../integrations/integrationRules';
import { ICON_TYPES } from '../portal/IconPicker';
import type { useWebhooks } from './useWebhooks';
import { webhookDisplayName } from '../../../shared/webhookNames';
import { manages, mayPostIn, moveHint, type ChannelGroup, type WebhookChannel, type WebhookRow } from './webhookRules';

type Webhooks = ReturnType<typeof useWebhooks>;
const QUOTA_WARNING = 5000;

function createdLine(row: WebhookRow): string {
  const date = dayText(row.createdAt) || null;
  if (date && row.createdByName) return `Создан ${date} пользователем ${row.createdByName}`;
  if (date) return `Создан ${date}`;
  return row.createdByName ? `Создан пользователем ${row.createdByName}` : '';
}

function activityLine(count: number | undefined, lastUsedAt: string | null): string {
  if (lastUsedAt === null) return 'Ещё не отправлял сообщений';
  const ago = relativeTime.relative(lastUsedAt);
  return count !== undefined && count > 0 ? `${count} ${склонение(count, ['сообщение', 'сообщения', 'сообщений'])} за час · последнее — ${ago}` : `Последнее сообщение — ${ago}`;
}

interface Props {
  row: WebhookRow;
  mode: 'guild' | 'channel';
  hidden: string | null;
  channel: WebhookChannel | undefined;
  groups: readonly ChannelGroup[];
  hooks: Webhooks;
}

export function WebhookItem({ row, mode, hidden, channel, groups, hooks }: Props) {
  const picker = useRef<HTMLInputElement>(null);
  const name = webhookDisplayName(row.name);
  const isOpen = hooks.open?.id === row.id;
  const busy = hooks.running !== null || hooks.banner === 'unknown';
  const runningHere = (op: string) => hooks.running?.op === op && hooks.running.id === row.id;
  const badge = row.disabled ? 'Отключён площадкой' : !row.tokenActive ? 'Ссылка отозвана' : !row.urlStored ? 'Старая ссылка' : null;
  const addressUsable = !row.disabled && row.tokenActive && row.urlStored;
  const canPost = channel ? mayPostIn(channel) : false;
  const rows = hooks.rows ?? [];
  const askRotate = async () => {
    if (row.tokenActive) {
      const sure = await ConfirmDialog({ title: 'Сменить ссылку вебхука?', message: 'Старая ссылка перестанет работать сразу. Сервисы, куда она вставлена, начнут получать отказ, пока вы не вставите новую.', confirmLabel: 'Сменить ссылку', danger: true });
      if (!sure) return;
    }
    void hooks.rotate(row);
  };
  const askDelete = async () => {
    const sure = await ConfirmDialog({ title: `Удалить вебхук «${name}»?`, message: 'Сервисы, которые пишут по его ссылке, начнут получать отказ. Сообщения, которые он уже отправил, останутся в канале.', confirmLabel: 'Удалить', danger: true });
    if (sure) void hooks.remove(row);
  };
  const where = channel?.type === 'voice' ? row.channelName : `#${row.channelName}`;
  return (
    <li className="hook-row" data-open={isOpen ? '' : undefined}>
      <button type="button" className="hook-head" aria-expanded={isOpen} disabled={busy && !isOpen} onClick={() => hooks.openRow(isOpen ? null : row)}>
        <Avatar name={name} seed={row.serviceId || row.id} src={row.icon} size={36} />
        <span className="hook-title">
          <strong>
            {name}
            {hidden ? <span className="sr-only">{hidden}</span> : null}
          </strong>
          <span className="hook-meta">
            {mode === 'guild' ? `${where} · ` : ''}
            {createdLine(row)}
          </span>
        </span>
        {badge ? <span className="hook-badge">{badge}</span> : null}
      </button>
      {isOpen ? (
        <div className="hook-body">
          {!channel || !manages(channel) ? (
            <p className="hook-note">{`У вас нет права управлять вебхуками в ${where}: менять, копировать и удалять этот вебхук может тот, у кого оно есть.`}</p>
          ) : (
            <>
              <div className="hook-icon">
                <Avatar name={name} seed={row.serviceId || row.id} src={hooks.open?.draft.icon ?? null} size={48} />
                <div className="hook-icon-side">
                  <div className="hook-actions">
                    <button type="button" className="dev-button" disabled={busy} onClick={() => picker.current?.click()}>
                      {runningHere('upload') ? 'Загружаю…' : 'Сменить значок вебхука'}
                    </button>
                    {hooks.open?.draft.icon ? (
                      <button type="button" className="dev-button" disabled={busy} onClick={() => hooks.editDraft({ icon: null })}>
                        Убрать
                      </button>
                    ) : null}
                  </div>
                  <small className="hook-hint">PNG, JPEG или WebP, до 5 МБ</small>
                </div>
                <input
                  ref={picker}
                  type="file"
                  hidden
                  aria-label="Файл значка вебхука"
                  accept={ICON_TYPES.join(',')}
                  onChange={(event) => {
                    const file = event.target.files?.[0];
                    event.target.value = '';
                    if (file) void hooks.uploadIcon(row, file);
                  }}
                />
              </div>
              <div className="hook-fields">
                <label className="dev-label" htmlFor={`hook-name-${row.id}`}>
                  Имя
                </label>
                <input
                  id={`hook-name-${row.id}`}
                  className="dev-input"
                  maxLength={64}
                  value={hooks.open?.draft.name ?? ''}
                  disabled={busy}
                  onChange={(event) => hooks.editDraft({ name: event.target.value })}
                  onKeyDown={(event) => event.key === 'Enter' && void hooks.save()}
                />
                {hooks.invalid ? <p className="hook-error">{botErrorText('bot_webhook_name_empty')}</p> : null}
                <label className="dev-label" htmlFor={`hook-channel-${row.id}`}>
                  Канал
                </label>
                <select id={`hook-channel-${row.id}`} className="dev-input" value={hooks.open?.draft.channelId ?? row.channelId} disabled={busy} onChange={(event) => hooks.editDraft({ channelId: event.target.value })}>
                  {groups.map((group) => (
                    <optgroup key={group.name} label={group.name}>
                      {group.channels.map((option) => {
                        const hint = mode === 'guild' || !mayPostIn(option) ? moveHint(option, row, mode === 'guild' ? rows : []) : null;
                        return (
                          <option key={option.id} value={option.id} disabled={hint !== null}>
                            {`#${option.name}${hint ? ` — ${hint}` : ''}`}
                          </option>
                        );
                      })}
                    </optgroup>
                  ))}
                </select>
              </div>
              {row.disabled ? <p className="hook-note">Площадка отключила этот вебхук: его ссылка не принимает сообщений.</p> : null}
              {!row.disabled && !row.tokenActive ? <p className="hook-note">Ссылка отозвана: сервисы с ней получают отказ. Выпустите новую, чтобы снова принимать сообщения.</p> : null}
              {!row.disabled && row.tokenActive && !row.urlStored ? (
                <p className="hook-note">Эту ссылку сервер показать не может. Там, куда она уже вставлена, она работает; чтобы скопировать ссылку, выпустите новую — прежняя тогда погаснет.</p>
              ) : null}
              <p className="hook-activity">{activityLine(hooks.counts[row.id], row.lastUsedAt)}</p>
              {(hooks.counts[row.id] ?? 0) >= QUOTA_WARNING ? <p className="hook-error">{botErrorText('bot_quota')}</p> : null}
              {!canPost ? <p className="hook-note">{botErrorText('bot_webhook_no_send')}</p> : null}
              <div className="hook-actions">
                <button type="button" className="dev-button" disabled={busy || !addressUsable} onClick={() => void hooks.copy(row)}>
                  {hooks.copied === row.id ? 'Скопировано' : 'Копировать URL вебхука'}
                </button>
                <button type="button" className="dev-button" disabled={busy || !addressUsable} onClick={() => void hooks.test(row)}>
                  {runningHere('test') ? 'Отправляю…' : 'Отправить проверку'}
                </button>
                <button type="button" className="dev-button" disabled={busy || row.disabled || !canPost} onClick={() => void askRotate()}>
                  {runningHere('rotate') ? 'Меняю…' : row.tokenActive && row.urlStored ? 'Сменить ссылку' : 'Выпустить новую ссылку'}
                </button>
                <button type="button" className="dev-button danger" disabled={busy} onClick={() => void askDelete()}>
                  {runningHere('delete') ? 'Удаляю…' : 'Удалить вебхук'}
                </button>
              </div>
              {hooks.manualCopy?.id === row.id ? (
                <div className="hook-manual">
                  <label className="dev-label" htmlFor={`hook-url-${row.id}`}>
                    Ссылка вебхука — выделите и скопируйте
                  </label>
                  <input id={`hook-url-${row.id}`} className="dev-input dev-mono" readOnly value={hooks.manualCopy.address} onFocus={(event) => event.currentTarget.select()} />
                  <p className="hook-error">{botErrorText('bot_copy_failed')}</p>
                </div>
              ) : null}
            </>
          )}
        </div>
      ) : null}
      {hooks.rowError?.id === row.id ? (
        <p className="hook-error" role="alert">
          {hooks.rowError.text}
        </p>
      ) : null}
    </li>
  );
}
