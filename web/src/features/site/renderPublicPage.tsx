// The public site's entry: draws the page of the given kind into the root.
import { createRoot } from 'react-dom/client';
import { removeBootSplash } from '../../kit/bootSplash';
import { LandingInviteSlot } from './LandingInviteSlot';
import type { PublicMode } from '../../services/router/publicPaths';

const TITLES: Record<PublicMode, string> = {
  landing: 'QUORIN — голосовой чат для своих',
  download: 'Скачать QUORIN',
  pricing: 'Цены',
  legal: 'Документы',
  guide: 'Руководство',
};

export function renderPublicPage(mode: PublicMode, page: string | null, host?: HTMLElement): void {
  const target = host ?? document.getElementById('root');
  if (!target) return;
  createRoot(target).render(
    <main className="public-page" data-public-mode={mode} data-public-page={page ?? undefined}>
      {mode === 'landing' ? <LandingInviteSlot /> : null}
      <h1>{TITLES[mode]}</h1>
      <p>
        <a href="/login?app=1">Открыть QUORIN</a>
      </p>
    </main>,
  );
  removeBootSplash();
}
