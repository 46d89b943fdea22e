// Which page component a public path draws, with its properties: the same choice for the page at
// boot, the application frame and the static copies.
import type { ComponentType } from 'react';
import { guidePath, legalKind, normalisePath } from '../../services/router/publicPaths';
import { Download } from './Download';
import { GuidePage } from './GuidePage';
import { loadGuide } from './guideModules';
import { Landing } from './Landing';
import { LegalPage } from './LegalPage';
import { PricesPage } from './PricesPage';
import './site.css';

type AnyProps = Record<string, unknown>;

export interface LoadedPage {
  Page: ComponentType<AnyProps>;
  props: AnyProps;
}

const page = <P extends object>(Page: ComponentType<P>, props: P): LoadedPage => ({ Page: Page as unknown as ComponentType<AnyProps>, props: props as AnyProps });

export async function loadPublicPage(path: string): Promise<LoadedPage> {
  const plain = normalisePath(path);
  const guide = guidePath(plain);
  if (guide) return page(GuidePage, { guide: await loadGuide(guide) });
  const legal = legalKind(plain);
  if (legal) return page(LegalPage, { kind: legal });
  if (plain === '/pricing') return page(PricesPage, {});
  if (plain === '/download') return page(Download, {});
  return page(Landing, {});
}
