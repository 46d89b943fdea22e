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
  account: { Page: lazy(pending) },
  sessions: { Page: lazy(pending) },
  developers: { Page: lazy(pending), guard: { название: 'Приложения разработчика', ждём: 'Загружаем приложения…' } },
  privacy: { Page: lazy(pending) },
  standing: { Page: lazy(pending) },
  notif: { Page: lazy(pending) },
  subscription: { Page: lazy(pending) },
  perks: { Page: lazy(pending) },
  devices: { Page: lazy(pending), guard: { название: 'Голос и видео' } },
  player: { Page: lazy(pending) },
  look: { Page: lazy(pending) },
  a11y: { Page: lazy(pending) },
  keys: { Page: lazy(pending), guard: { название: 'Горячие клавиши' } },
  overlay: { Page: lazy(pending), guard: { название: 'Оверлей в играх', ждём: 'Загружаем настройки оверлея…' } },
  games: { Page: lazy(pending), guard: { название: 'Игровая активность' } },
  music: { Page: lazy(pending), guard: { название: 'Музыка' } },
};
