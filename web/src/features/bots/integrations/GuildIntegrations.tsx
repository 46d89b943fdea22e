// The server's "Интеграции": its webhooks summed up with the way to their page, and its bots with
// what each may do, the consent dialog to change that, removal, and the catalogue to add more.
import { useEffect, useRef, useState } from 'react';
import { Modal } from '../../../kit/Modal';
import { useSession } from '../../../services/session/useSession';
import { useLatest } from '../../../shared/useLatest';
import { useApp } from '../../../store';
import type { Integrations } from '../../../shared/wire/bots';
import { BotPortalError, botErrorText } from '../../chat';
import type { BotLink } from '../consent/authorizeLink';
import { BotAuthorizeModal } from '../consent/BotAuthorizeModal';
import { loadWebhooks } from '../webhooks/chunkWebhooks';
import { loadIntegrations, uninstallBot } from '../webhooks/webhookRequests';
import { BotSummary } from './BotSummary';
import { CatalogDialog } from './CatalogDialog';
import { consentRoles } from './consentRoles';
import { BOTS_PER_GUILD, channelsText, dayText, rightsText, webhooksText } from './integrationRules';
import '../portal/portal.css';
import '../webhooks/webhooks.css';
import './integrations.css';

export interface GuildIntegrationsProps {
  guildId: string;
  cached?: { guildId: string; data: Integrations } | null;
  onData?: (data: Integrations) => void;
  onOpenWebhooks?: (createOnOpen: boolean) => void;
}

type Bot = NonNullable<Integrations['bots']>[number];
type Consent = Pick<BotLink, 'applicationId' | 'permissions'>;

function BotItem({ bot, onAccess, onRemove }: { bot: Bot; onAccess: () => void; onRemove: () => void }) {
  const added = bot.installedByName ? `Добавил ${bot.installedByName}` : 'Добавлен';
  const date = dayText(bot.installedAt);
  return (
    <li className="bot-item">
      <BotSummary
        name={bot.name}
        serviceId={bot.serviceId}
        picture={bot.botAvatar ?? bot.icon}
        official={bot.official}
        description={bot.description}
        line={`${added}${date ? ` ${date}` : ''} · ${rightsText(bot.permissions)} · ${channelsText(bot.channelIds.length)}${bot.readMessages ? ' · читает сообщения' : ''}${bot.listenVoice ? ' · слушает голос' : ''}`}
      />
      <div className="bot-item-actions">
        <button type="button" className="dev-button" onClick={onAccess}>
          Доступ
        </button>
        <button type="button" className="dev-button danger" onClick={onRemove}>
          Удалить
        </button>
      </div>
    </li>
  );
}

function UninstallDialog({ bot, guildId, onClose, onDone, focusAfter }: { bot: Bot; guildId: string; onClose: () => void; onDone: () => void; focusAfter: () => HTMLElement | null }) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const remove = () => {
    setBusy(true);
    setError(null);
    uninstallBot(guildId, bot.applicationId)
      .then(onDone)
      .catch((failure: unknown) => setError(failure instanceof BotPortalError ? failure.message : botErrorText('bot_invalid_response')))
      .finally(() => setBusy(false));
  };
  const footer = (
    <>
      <button type="button" className="dev-button" disabled={busy} onClick={onClose}>
        Отмена
      </button>
      <button type="button" className="dev-button danger" disabled={busy} onClick={remove}>
        Удалить с сервера
      </button>
    </>
  );
  return (
    <Modal title={`Удалить «${bot.name}» с сервера?`} onClose={onClose} footer={footer} можноЗакрыть={() => !busy} запаснойФокус={focusAfter}>
      <p className="hook-note">Бот уйдёт с сервера вместе со своей ролью и перестанет получать события. Его сообщения останутся. Вернуть его можно той же ссылкой или из каталога.</p>
      {error ? (
        <p className="hook-error" role="alert">
          {error}
        </p>
      ) : null}
    </Modal>
  );
}

export function GuildIntegrations({ guildId, cached = null, onData, onOpenWebhooks }: GuildIntegrationsProps) {
  const [data, setData] = useState<Integrations | null>(cached?.guildId === guildId ? cached.data : null);
  const [error, setError] = useState<BotPortalError | null>(null);
  const [attempt, setAttempt] = useState(cached?.guildId === guildId ? -1 : 0);
  const [catalog, setCatalog] = useState(false);
  const [consent, setConsent] = useState<Consent | null>(null);
  const [removing, setRemoving] = useState<Bot | null>(null);
  const [announce, setAnnounce] = useState('');
  const addButton = useRef<HTMLButtonElement>(null);
  const onDataRef = useLatest(onData);
  const me = useSession((state) => state.user?.steamId64 ?? '');
  const guild = useApp((state) => (state.guild?.id === guildId ? state.guild : null));

  useEffect(() => {
    if (attempt < 0) return;
    const controller = new AbortController();
    loadIntegrations(guildId, controller.signal)
      .then((answer) => {
        setData(answer);
        onDataRef.current?.(answer);
      })
      .catch((failure: unknown) => {
        if (!controller.signal.aborted) setError(failure instanceof BotPortalError ? failure : new BotPortalError('bot_invalid_response', botErrorText('bot_invalid_response')));
      });
    return () => controller.abort();
  }, [guildId, attempt, onDataRef]);
  const reload = () => {
    setError(null);
    setAttempt((n) => Math.max(0, n) + 1);
  };

  if (!data) {
    return error ? (
      <div className="hooks-failed" role="alert">
        <p>{error.message}</p>
        <button type="button" className="dev-button" onClick={reload}>
          Повторить
        </button>
      </div>
    ) : (
      <div className="hooks-loading" role="status">
        <div className="hook-skeleton" />
        <span className="sr-only">Загружаю интеграции…</span>
      </div>
    );
  }

  const webhooks = data.webhooks;
  const bots = data.bots;
  const full = (bots?.length ?? 0) >= BOTS_PER_GUILD;
  const openConsent = (applicationId: string, permissions: number | null = null) => {
    setCatalog(false);
    setConsent({ applicationId, permissions });
  };

  return (
    <div className="integrations">
      {webhooks ? (
        <section className="integrations-section">
          <h3>Вебхуки</h3>
          <p className="hook-note">{webhooks.length > 0 ? webhooksText(webhooks.length) : 'Сообщения из Uptime Kuma, Grafana, GitHub и других сервисов — прямо в канал.'}</p>
          {onOpenWebhooks ? (
            <button type="button" className="dev-button" onPointerEnter={loadWebhooks} onFocus={loadWebhooks} onClick={() => onOpenWebhooks(webhooks.length === 0)}>
              {webhooks.length > 0 ? 'Открыть вебхуки' : 'Создать вебхук'}
            </button>
          ) : null}
        </section>
      ) : null}
      {bots ? (
        <section className="integrations-section">
          <h3>Боты и приложения</h3>
          <p className="hook-note">{`${bots.length} из ${BOTS_PER_GUILD}. Бот действует только в выданных ему каналах и с выданными правами.`}</p>
          <button ref={addButton} type="button" className="dev-button primary" disabled={full} title={full ? 'На сервере уже 50 ботов — снимите ненужного.' : undefined} onClick={() => setCatalog(true)}>
            Добавить бота
          </button>
          {bots.length === 0 ? (
            <div className="hooks-empty">
              <p>На сервере пока нет ботов.</p>
              <p>Найдите бота в каталоге или добавьте его по ссылке от разработчика.</p>
            </div>
          ) : (
            <ul className="bot-list">
              {bots.map((bot) => (
                <BotItem key={bot.id} bot={bot} onAccess={() => openConsent(bot.applicationId, bot.permissions)} onRemove={() => setRemoving(bot)} />
              ))}
            </ul>
          )}
        </section>
      ) : null}
      <p className="sr-only" role="status">
        {announce}
      </p>
      {catalog ? <CatalogDialog onClose={() => setCatalog(false)} onAdd={(entry) => openConsent(entry.id)} onLink={(link) => openConsent(link.applicationId, link.permissions)} /> : null}
      {consent ? (
        <BotAuthorizeModal
          applicationId={consent.applicationId}
          permissions={consent.permissions}
          guildId={guildId}
          lockGuild
          roles={guild ? consentRoles(guild, me) : undefined}
          onClose={() => setConsent(null)}
          onDone={() => {
            setConsent(null);
            reload();
          }}
        />
      ) : null}
      {removing ? (
        <UninstallDialog
          bot={removing}
          guildId={guildId}
          onClose={() => setRemoving(null)}
          // The removed row took the opener with it: focus goes back to adding once the dialog is gone.
          focusAfter={() => addButton.current}
          onDone={() => {
            const gone = removing;
            setRemoving(null);
            const next = { ...data, bots: (data.bots ?? []).filter((bot) => bot.id !== gone.id) };
            setData(next);
            onDataRef.current?.(next);
            setAnnounce(`Бот «${gone.name}» удалён с сервера.`);
          }}
        />
      ) : null}
    </div>
  );
}

export default GuildIntegrations;
