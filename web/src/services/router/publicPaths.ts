// Which page load becomes the public site: the path tests of its pages.
import { STORAGE_KEYS } from '../../shared/storageKeys';
import { localStorageUnreadable } from './storageStandIn';
export type PublicMode = 'download' | 'pricing' | 'legal' | 'guide' | 'landing';
export type LegalKind = 'terms' | 'privacy' | 'community';

/** The guide pages in the order of the footer lists and the related links: topic pages, then games. */
export const GUIDE_PATHS = [
  '/esli-chat-perestal-rabotat',
  '/kak-vybrat-golosovoy-chat',
  '/sravnenie-golosovyh-chatov',
  '/golosovoy-chat-dlya-igr',
  '/server-dlya-druzey',
  '/o-quorin',
  '/golosovoy-chat-dlya-cs2',
  '/golosovoy-chat-dlya-dota-2',
  '/golosovoy-chat-dlya-rust',
  '/golosovoy-chat-dlya-pubg',
  '/golosovoy-chat-dlya-roblox',
] as const;
export type GuidePath = (typeof GUIDE_PATHS)[number];

export const LEGAL_PATHS: Readonly<Record<string, LegalKind>> = { '/terms': 'terms', '/privacy': 'privacy', '/community-guidelines': 'community' };
export const LANDING_ANCHORS = ['#lp-title', '#lp-main', '#lp-voice', '#lp-screen'];

export function normalisePath(path: string): string {
  return path.replace(/\/+$/, '') || '/';
}

export const legalKind = (path: string): LegalKind | null => LEGAL_PATHS[normalisePath(path)] ?? null;
export const guidePath = (path: string): GuidePath | null =>
  (GUIDE_PATHS as readonly string[]).includes(normalisePath(path)) ? (normalisePath(path) as GuidePath) : null;
export const isDownloadPath = (path: string) => normalisePath(path) === '/download';
export const isPricingPath = (path: string) => normalisePath(path) === '/pricing';
export const isLandingAnchor = (path: string, hash: string) => normalisePath(path) === '/' && LANDING_ANCHORS.includes(hash);
export const isPublicPath = (path: string, hash: string) =>
  isLandingAnchor(path, hash) || legalKind(path) !== null || isPricingPath(path) || isDownloadPath(path) || guidePath(path) !== null;

export interface PageFacts {
  pathname: string;
  hash: string;
  search: string;
  protocol: string;
  hostname: string;
  standalone: boolean;
  nativeBridge: boolean;
  hadSession: boolean;
}

export function choosePublicMode(facts: PageFacts): PublicMode | null {
  if (facts.protocol !== 'http:' && facts.protocol !== 'https:') return null;
  if (facts.hostname === 'quorin.localhost' || facts.nativeBridge || facts.standalone) return null;
  if (new URLSearchParams(facts.search).get('app') === '1') return null;
  const path = normalisePath(facts.pathname);
  if (path === '/download') return 'download';
  if (path === '/pricing') return 'pricing';
  if (legalKind(path)) return 'legal';
  if (guidePath(path)) return 'guide';
  if (isLandingAnchor(path, facts.hash) || (path === '/' && !facts.hadSession)) return 'landing';
  return null;
}

export function isStandalone(): boolean {
  try {
    if (window.matchMedia?.('(display-mode: standalone)').matches) return true;
  } catch {
    // No media queries: not installed.
  }
  return (navigator as Navigator & { standalone?: boolean }).standalone === true;
}

/** Whether this device has seen a session; a storage that cannot be read counts as yes. */
export function readHadSession(): boolean {
  if (localStorageUnreadable()) return true;
  try {
    return localStorage.getItem(STORAGE_KEYS.hadSession) === '1';
  } catch {
    return true;
  }
}
