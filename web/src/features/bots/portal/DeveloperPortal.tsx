// The developers page: the person's bot applications as cards, a dialog to create one, and one
// application at a time on its tabs. A fresh token lives only here, until the bot tab shows it.
import { ArrowLeft, Plus } from '@phosphor-icons/react';
import { useCallback, useEffect, useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { botApplicationListSchema, type BotApplication } from '../../../shared/wire/bots';
import { botPortalData } from '../../chat';
import { AppView } from './AppView';
import { CreateAppDialog } from './CreateAppDialog';
import { APPS_LIMIT, serversText } from './portalRules';
import { StatusBar } from './StatusBar';
import { usePortalAction } from './usePortalAction';
import './portal.css';

export interface FreshToken {
  id: string;
  token: string;
}

function AppCard({ app, onOpen }: { app: BotApplication; onOpen: () => void }) {
  return (
    <button type="button" className="dev-card" onClick={onOpen}>
      <Avatar name={app.name} seed={app.serviceId} src={app.icon} size={40} />
      <span className="dev-card-text">
        <span className="dev-card-name">{app.name}</span>
        <span className="dev-card-meta">{app.disabled ? 'отключено' : serversText(app.installCount)}</span>
      </span>
    </button>
  );
}

export default function DeveloperPortal() {
  const [apps, setApps] = useState<BotApplication[] | null>(null);
  const [openId, setOpenId] = useState('');
  const [fresh, setFresh] = useState<FreshToken | null>(null);
  const [creating, setCreating] = useState(false);
  const list = usePortalAction();
  const { run } = list;
  const [listUncertain, setListUncertain] = useState(false);

  const load = useCallback(() => {
    run(async (signal, isCurrent) => {
      const answer = await botPortalData(botApplicationListSchema, '/api/bot-platform/apps', 'GET', undefined, signal);
      if (!isCurrent()) return;
      setApps(answer);
      setListUncertain(false);
    });
  }, [run]);
  useEffect(load, [load]);

  const saved = useCallback((next: BotApplication) => setApps((current) => current?.map((app) => (app.id === next.id ? next : app)) ?? current), []);
  const open = apps?.find((app) => app.id === openId);
  if (open) {
    return (
      <div className="dev-page">
        <button
          type="button"
          className="dev-link dev-back"
          onClick={() => {
            setOpenId('');
            setFresh(null);
          }}
        >
          <ArrowLeft size={14} /> Все приложения
        </button>
        <AppView key={open.id} app={open} fresh={fresh?.id === open.id ? fresh.token : null} onFreshSeen={() => setFresh(null)} onSaved={saved} />
      </div>
    );
  }

  const full = (apps?.length ?? 0) >= APPS_LIMIT;
  return (
    <div className="dev-page">
      <p className="dev-lead">
        Бот работает на вашем хостинге; здесь — его имя, аватар, токен, ссылка для добавления и адрес событий. {apps?.length ?? 0} из {APPS_LIMIT}.
      </p>
      <div className="dev-list-head">
        <button type="button" className="dev-button" disabled={list.busy} onClick={load}>
          Обновить
        </button>
      </div>
      {apps === null && list.busy ? <p className="dev-empty">Загружаем…</p> : null}
      {apps !== null && apps.length === 0 ? (
        <div className="dev-empty">
          <p>Приложений пока нет.</p>
          <p className="dev-hint">Создайте приложение — получите токен для своей программы и ссылку, по которой бота добавят на любой сервер.</p>
        </div>
      ) : null}
      {apps !== null ? (
        <div className="dev-cards">
          {apps.map((app) => (
            <AppCard key={app.id} app={app} onOpen={() => setOpenId(app.id)} />
          ))}
          <button type="button" className="dev-card dev-card-new" disabled={list.busy || listUncertain || list.uncertain || full} onClick={() => setCreating(true)}>
            <span className="dev-card-plus" aria-hidden="true">
              <Plus size={20} />
            </span>
            <span className="dev-card-text">
              <span className="dev-card-name">Новое приложение</span>
              <span className="dev-card-meta">{full ? 'Достигнут предел' : 'Имя можно сменить потом'}</span>
            </span>
          </button>
        </div>
      ) : null}
      <StatusBar error={list.error} />
      {creating ? (
        <CreateAppDialog
          onClose={() => setCreating(false)}
          onUncertain={() => setListUncertain(true)}
          onCreated={(app, token) => {
            setApps((current) => [...(current ?? []), app]);
            setFresh({ id: app.id, token });
            setCreating(false);
            setOpenId(app.id);
          }}
        />
      ) : null}
    </div>
  );
}
