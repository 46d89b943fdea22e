// One application: its head and the five tabs, each rebuilt when another application opens; a
// switched-off application shows why and changes nothing.
import { useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import { tabListProps, tabProps } from '../../../kit/rovingFocus';
import type { BotApplication } from '../../../shared/wire/bots';
import { BotTab } from './BotTab';
import { CommandsTab } from './CommandsTab';
import { EventsTab } from './EventsTab';
import { GeneralTab } from './GeneralTab';
import { InstallTab } from './InstallTab';
import { serversText } from './portalRules';

const TABS = [
  ['general', 'Общее'],
  ['bot', 'Бот'],
  ['install', 'Установка'],
  ['commands', 'Команды'],
  ['events', 'События'],
] as const;
type Tab = (typeof TABS)[number][0];
const TAB_IDS = TABS.map(([id]) => id);

export interface TabProps {
  app: BotApplication;
  onSaved: (app: BotApplication) => void;
}

export function AppView({ app, fresh, onFreshSeen, onSaved }: TabProps & { fresh: string | null; onFreshSeen: () => void }) {
  const [tab, setTab] = useState<Tab>(fresh ? 'bot' : 'general');
  const kind = app.disabled ? 'Отключено модерацией' : app.public ? 'Публичный' : 'Личный';
  return (
    <div className="dev-app">
      <div className="dev-app-head">
        <Avatar name={app.name} seed={app.serviceId} src={app.icon} size={40} />
        <div>
          <h4 className="dev-app-name">{app.name}</h4>
          <p className="dev-hint">
            {kind} бот · {serversText(app.installCount)}
          </p>
        </div>
      </div>
      {app.disabled ? (
        <p className="dev-note" role="note">
          Приложение отключено модерацией: менять его и выпускать токен нельзя.
        </p>
      ) : null}
      <div {...tabListProps('Разделы приложения')} className="dev-tabs">
        {TABS.map(([id, label]) => (
          <button key={id} type="button" className="dev-tab" {...tabProps({ выбран: tab === id, это: id, значения: TAB_IDS, выбрать: setTab, ось: 'гориз' })} onClick={() => setTab(id)}>
            {label}
          </button>
        ))}
      </div>
      <div role="tabpanel" aria-label={TABS.find(([id]) => id === tab)?.[1]} className="dev-tab-page">
        {tab === 'general' ? <GeneralTab key={app.id} app={app} onSaved={onSaved} /> : null}
        {tab === 'bot' ? <BotTab key={app.id} app={app} onSaved={onSaved} fresh={fresh} onFreshSeen={onFreshSeen} /> : null}
        {tab === 'install' ? <InstallTab key={app.id} app={app} onSaved={onSaved} /> : null}
        {tab === 'commands' ? <CommandsTab key={app.id} app={app} onSaved={onSaved} /> : null}
        {tab === 'events' ? <EventsTab key={app.id} app={app} onSaved={onSaved} /> : null}
      </div>
    </div>
  );
}
