// The page each section shows: one lazily loaded component without props (pages read the stores),
// and for pages of their own weight the panel guard's title and loading line.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { UserSection } from '../userSections';

export interface PageEntry {
  Page: LazyExoticComponent<ComponentType>;
  guard?: { название: string; ждём?: string };
}

const pending = () => import('./PagePending');

export const PAGE_TABLE: Readonly<Record<UserSection, PageEntry>> = {
  account: { Page: lazy(() => import('./account/AccountPage')) },
  sessions: { Page: lazy(() => import('./sessions/SessionsPage')) },
  developers: { Page: lazy(() => import('../../bots').then((module) => ({ default: module.DeveloperPortal }))), guard: { название: 'Приложения разработчика', ждём: 'Загружаем приложения…' } },
  privacy: { Page: lazy(() => import('./privacy/PrivacyPage')) },
  standing: { Page: lazy(() => import('./standing/StandingPage')) },
  notif: { Page: lazy(() => import('./notif/NotifPage')) },
  subscription: { Page: lazy(pending) },
  perks: { Page: lazy(() => import('./perks/PerksPage')) },
  devices: { Page: lazy(() => import('./devices/DevicesPage')), guard: { название: 'Голос и видео' } },
  player: { Page: lazy(() => import('./player/PlayerPage')) },
  look: { Page: lazy(() => import('./look/LookPage')) },
  a11y: { Page: lazy(() => import('./a11y/A11yPage')) },
  keys: { Page: lazy(() => import('./keys/KeysPage')), guard: { название: 'Горячие клавиши' } },
  overlay: { Page: lazy(() => import('./overlay/OverlayDesktopSettings')), guard: { название: 'Оверлей в играх', ждём: 'Загружаем настройки оверлея…' } },
  games: { Page: lazy(() => import('./games/GamesPage')), guard: { название: 'Игровая активность' } },
  music: { Page: lazy(() => import('./music/MusicPage')), guard: { название: 'Музыка' } },
};
