// "Бот": the bot's avatar, its token (a fresh one shown once, gone the moment a reset starts) and
// who may add it and whether it asks to read messages.
import { useState } from 'react';
import { ConfirmDialog } from '../../../kit/confirm';
import { botApplicationSchema, issuedTokenSchema } from '../../../shared/wire/bots';
import { botError, botPath, botPortalData } from '../../chat';
import type { TabProps } from './AppView';
import { CopyField } from './CopyField';
import { IconPicker } from './IconPicker';
import { Toggle } from '../../../kit/Toggle';
import { StatusBar } from './StatusBar';
import { usePortalAction } from './usePortalAction';

const TOKEN_ACTIONS = {
  rotate: {
    title: 'Сбросить токен?',
    message: 'Старый токен перестанет работать сразу и на всех серверах. Новый будет показан один раз — подготовьте место, куда его вставить. События в пути сбрасываются, переотправки нет.',
    confirmLabel: 'Сбросить и показать новый',
    method: 'POST',
    path: '/token/rotate',
    done: 'Новый токен выпущен. Старый больше не действует.',
  },
  revoke: {
    title: 'Отозвать токен?',
    message: 'Бот потеряет доступ к API на всех серверах, пока вы не выпустите новый токен. Из каталога он тоже пропадёт.',
    confirmLabel: 'Отозвать сейчас',
    method: 'DELETE',
    path: '/token',
    done: 'Токен отозван. Бот отключён от API на всех серверах.',
  },
} as const;

export function BotTab({ app, onSaved, fresh, onFreshSeen }: TabProps & { fresh: string | null; onFreshSeen: () => void }) {
  const [token, setToken] = useState(fresh);
  const action = usePortalAction();
  const locked = action.busy || action.uncertain || app.disabled;
  const patchBot = (body: Record<string, unknown>, done: (next: typeof app) => string) =>
    action.run(async (signal, isCurrent) => {
      const next = await botPortalData(botApplicationSchema, `${botPath(app.id)}/bot`, 'PATCH', body, signal);
      if (!isCurrent()) return;
      onSaved(next);
      return done(next);
    });
  const changeToken = async (kind: keyof typeof TOKEN_ACTIONS) => {
    const step = TOKEN_ACTIONS[kind];
    if (!(await ConfirmDialog({ title: step.title, message: step.message, confirmLabel: step.confirmLabel, danger: true }))) return;
    setToken(null);
    onFreshSeen();
    action.run(async (signal, isCurrent) => {
      const answer = await botPortalData(issuedTokenSchema, `${botPath(app.id)}${step.path}`, step.method, {}, signal);
      if (answer.token !== null && !answer.token.startsWith(`qrnbot_${app.id}_`)) throw botError('bot_invalid_response', true);
      if (!isCurrent()) return;
      setToken(answer.token);
      onSaved({ ...app, tokenActive: answer.token !== null && !app.disabled, tokenVersion: answer.tokenVersion, listed: answer.token === null ? false : app.listed });
      return step.done;
    });
  };
  return (
    <div className="dev-tab-body">
      <section className="dev-box dev-section">
        <h4>Аватар бота</h4>
        <p className="dev-hint">Так бот выглядит в списке участников, в ленте и в карточке профиля. Без своего аватара берётся значок приложения.</p>
        <div className="dev-icon-row">
          <IconPicker
            title="Аватар бота"
            shape="circle"
            size={96}
            name={app.name}
            seed={app.serviceId}
            path={app.botAvatar ?? app.icon}
            disabled={locked}
            onPicked={(path) => patchBot({ avatar: path }, () => 'Аватар бота обновлён.')}
            onError={action.setError}
          />
          {app.botAvatar ? (
            <button type="button" className="dev-button" disabled={locked} onClick={() => patchBot({ avatar: null }, () => 'Аватар сброшен — снова значок приложения.')}>
              Вернуть значок приложения
            </button>
          ) : null}
        </div>
        <p className="dev-hint">Перетащите картинку на аватар или нажмите на него. PNG, JPEG или WebP до 5 МБ — кадр выберете сами.</p>
      </section>
      <section className="dev-box dev-section">
        <h4>Токен</h4>
        <p className="dev-hint">Токен — пароль программы бота к API. Храните его на своём сервере и никому не отправляйте.</p>
        <p>
          {app.tokenActive ? 'Токен действует.' : 'Токен отозван — бот не может войти в API.'} Номер бота: <span className="dev-mono">{app.serviceId}</span>
        </p>
        {token ? (
          <div className="dev-fresh">
            <p className="dev-warn">Этот токен показан один раз. Скопируйте его сейчас — потом его можно только сбросить.</p>
            <CopyField label="Токен бота" value={token} secret />
            <button
              type="button"
              className="dev-button"
              onClick={() => {
                setToken(null);
                onFreshSeen();
              }}
            >
              Я сохранил токен
            </button>
          </div>
        ) : null}
        <div className="dev-actions">
          <button type="button" className="dev-button" disabled={locked} onClick={() => void changeToken('rotate')}>
            Сбросить токен
          </button>
          <button type="button" className="dev-button danger" disabled={locked || !app.tokenActive} onClick={() => void changeToken('revoke')}>
            Отозвать токен
          </button>
        </div>
      </section>
      <section className="dev-box dev-section">
        <h4>Доступ</h4>
        <p className="dev-hint">Кто может добавить бота и что он видит на сервере.</p>
        <Toggle
          label="Публичный бот"
          desc={app.public ? 'Добавить бота на свой сервер может любой, у кого есть «Управление сервером».' : 'Добавить бота можете только вы. Ссылка у других покажет «приложение не найдено».'}
          on={app.public}
          disabled={locked}
          onToggle={() => patchBot({ public: !app.public }, (next) => (next.public ? 'Бот стал публичным.' : 'Бот стал личным: добавлять его можете только вы.'))}
        />
        <Toggle
          label="Читать сообщения"
          desc="Бот просит текст сообщений. Владелец сервера всё равно решает при добавлении, разрешить ли."
          on={app.messageContent}
          disabled={locked}
          onToggle={() => patchBot({ messageContent: !app.messageContent }, (next) => (next.messageContent ? 'Бот просит читать сообщения.' : 'Бот больше не просит читать сообщения.'))}
        />
      </section>
      <StatusBar error={action.error} loading={action.busy ? 'Сохраняем…' : null} />
    </div>
  );
}
