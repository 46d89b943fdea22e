// "Установка": the link that adds the bot, its default permissions, a link of one's own, and the
// catalogue with what it still asks for.
import { useState } from 'react';
import { Toggle } from '../../../kit/Toggle';
import { useApp } from '../../../store';
import { botApplicationSchema } from '../../../shared/wire/bots';
import { botErrorText, botPath, botPortalData } from '../../chat';
import { botLink } from '../consent/authorizeLink';
import { BotAuthorizeModal } from '../consent/BotAuthorizeModal';
import type { TabProps } from './AppView';
import { CopyField } from './CopyField';
import { PermissionEditor } from './PermissionEditor';
import { catalogEligible, catalogRequirements } from './portalRules';
import { StatusBar } from './StatusBar';
import { usePortalAction } from './usePortalAction';

export function InstallTab({ app, onSaved }: TabProps) {
  const action = usePortalAction();
  const guilds = useApp((state) => state.guilds);
  const [defaults, setDefaults] = useState(app.defaultPermissions);
  const [ownMask, setOwnMask] = useState(app.defaultPermissions);
  const [ownGuild, setOwnGuild] = useState('');
  const [adding, setAdding] = useState(false);
  const locked = action.busy || action.uncertain || app.disabled;
  const eligible = catalogEligible(app);
  const patchBot = (body: Record<string, unknown>, done: string) =>
    action.run(async (signal, isCurrent) => {
      const next = await botPortalData(botApplicationSchema, `${botPath(app.id)}/bot`, 'PATCH', body, signal);
      if (!isCurrent()) return;
      onSaved(next);
      setDefaults(next.defaultPermissions);
      return done;
    });
  const catalogLine = app.listed ? `Бот в каталоге. Серверов: ${app.installCount}.` : eligible ? 'Бот не показывается в каталоге — его ставят только по ссылке.' : botErrorText('bot_catalog_unmet');
  return (
    <div className="dev-tab-body">
      <section className="dev-box dev-section">
        <h4>Ссылка для добавления</h4>
        <p className="dev-hint">Отправьте её тем, кто хочет поставить бота: ссылка откроет окно согласия, где человек выберет сервер и подтвердит права.</p>
        <CopyField label="Ссылка для добавления" value={botLink(app.id, app.defaultPermissions)} />
        <div className="dev-actions">
          <button type="button" className="dev-button" disabled={!app.tokenActive} onClick={() => setAdding(true)}>
            Добавить на свой сервер
          </button>
        </div>
        {!app.public ? <p className="dev-hint">Бот личный: по этой ссылке добавить его можете только вы.</p> : null}
        {adding ? <BotAuthorizeModal applicationId={app.id} permissions={app.defaultPermissions} guildId={null} lockGuild={false} onClose={() => setAdding(false)} onDone={() => undefined} /> : null}
      </section>
      <section className="dev-box dev-section">
        <h4>Права по умолчанию</h4>
        <p className="dev-hint">Что бот просит, если в ссылке не указано своё. Выдаёт права всё равно тот, кто ставит, — не больше своих.</p>
        <PermissionEditor mask={defaults} onChange={setDefaults} disabled={locked} />
        <div className="dev-actions">
          <button type="button" className="dev-button primary" disabled={locked || defaults === app.defaultPermissions} onClick={() => patchBot({ defaultPermissions: defaults }, 'Права по умолчанию сохранены.')}>
            Сохранить права
          </button>
          <button type="button" className="dev-button" disabled={defaults === app.defaultPermissions} onClick={() => setDefaults(app.defaultPermissions)}>
            Сбросить
          </button>
        </div>
      </section>
      <section className="dev-box dev-section">
        <h4>Своя ссылка</h4>
        <p className="dev-hint">Другой набор прав или сразу нужный сервер — например, для своей команды.</p>
        <details>
          <summary>Права в ссылке</summary>
          <PermissionEditor mask={ownMask} onChange={setOwnMask} disabled={false} />
        </details>
        <label className="dev-field">
          <span className="dev-label">Сервер (необязательно)</span>
          <select className="dev-input" value={ownGuild} onChange={(event) => setOwnGuild(event.target.value)}>
            <option value="">Человек выберет сам</option>
            {guilds.map((guild) => (
              <option key={guild.id} value={guild.id}>
                {guild.name}
              </option>
            ))}
          </select>
        </label>
        <CopyField label="Своя ссылка для добавления бота" value={botLink(app.id, ownMask, ownGuild || null)} />
      </section>
      <section className="dev-box dev-section">
        <h4>Каталог ботов</h4>
        <p className="dev-hint">Каталог видят все в «Настройки сервера → Интеграции → Добавить бота». Порядок — по числу серверов.</p>
        {app.catalogBlockedAt !== null ? (
          <p role="alert" className="dev-warn">
            Модерация скрыла бота из каталога{app.catalogBlockedReason ? `: ${app.catalogBlockedReason}` : '.'} Вернуть его может только модерация.
          </p>
        ) : (
          <ul className="dev-reqs">
            {catalogRequirements(app).map((item) => (
              <li key={item.label} data-met={item.met || undefined}>
                <span aria-hidden="true">{item.met ? '✓' : '✕'}</span> {item.label}
                <span className="dev-sr">{item.met ? ' — выполнено' : ' — не выполнено'}</span>
              </li>
            ))}
          </ul>
        )}
        <Toggle
          label="Показывать в каталоге"
          desc={catalogLine}
          on={app.listed}
          disabled={locked || (!app.listed && !eligible)}
          onToggle={() => patchBot({ listed: !app.listed }, app.listed ? 'Бот убран из каталога.' : 'Бот появился в каталоге.')}
        />
      </section>
      <StatusBar error={action.error} loading={action.busy ? 'Сохраняем…' : null} />
    </div>
  );
}
