// The card's decoration by its background: theme variables and attributes for an own theme or a
// collection. A theme card is light when its top colour is brighter than 0.38, a stricter line than
// the text rule's, because the whole card takes the colour.
import { коллекция, разобратьТемуПрофиля } from '../../../shared/looks';
import { разобратьЦвет, яркостьЦвета } from '../../../shared/colours';

const LIGHT_CARD = 0.38;
const mix = (colour: string, percent: number, into: string) => `color-mix(in srgb, ${colour} ${percent}%, ${into})`;

export interface Decor {
  vars: Record<string, string>;
  attrs: Record<string, string>;
}

/** Variables and attributes of a card whose background is `background`, under the app theme `appTheme`. */
export function profileDecor(background: string | null | undefined, appTheme: string, forceLight = false): Decor {
  const theme = разобратьТемуПрофиля(background);
  if (theme) {
    const top = разобратьЦвет(theme.верх);
    const light = forceLight || (top !== null && яркостьЦвета(top) > LIGHT_CARD);
    const base = light ? '#ffffff' : '#111214';
    return {
      vars: {
        '--pc-base': base,
        '--pc-текст': light ? '#1e1f22' : '#f5f5f7',
        '--pc-muted': light ? '#414249' : '#d1d2d8',
        '--pc-online': light ? '#14612f' : '#86dca0',
        '--pc-окно': `linear-gradient(180deg, ${mix(theme.верх, 22, base)}, ${mix(theme.низ, 22, base)})`,
        '--pc-тон': mix(theme.низ, 30, base),
        '--pc-avatar': mix(theme.верх, 30, base),
        '--pc-top': mix(theme.верх, 30, base),
        '--pc-surface': mix(theme.верх, 12, light ? '#ffffff' : '#303138'),
        '--pc-primary': mix(theme.верх, 40, '#111214'),
        'color-scheme': light ? 'light' : 'dark',
      },
      attrs: { 'data-фон-профиля': background as string, 'data-цветная-тема': '', 'data-тема': appTheme },
    };
  }
  const entry = коллекция(background);
  if (!entry) return { vars: {}, attrs: {} };
  return {
    vars: {
      '--pc-окно': `linear-gradient(180deg, ${mix(entry.акцент, 16, entry.тон)}, ${entry.тон} 75%)`,
      '--pc-стекло': 'rgb(255 255 255 / 0.06)',
      '--pc-surface': mix(entry.акцент, 18, entry.тон),
      '--pc-control-border': mix(entry.акцент, 26, 'transparent'),
      '--pc-тон': entry.тон,
    },
    attrs: { 'data-фон-профиля': entry.ключ, ...(appTheme === 'light' ? { 'data-тема': 'ash' } : {}) },
  };
}

export type ParticleMotion = 'падает' | 'всплывает' | 'кружит';

export interface Particle {
  kind: 0 | 1;
  leftPercent: number;
  sizePx: number;
  delayS: number;
  direction: 1 | -1;
  durationS: number;
}

const FALLING = new Set(['sakura', 'inei', 'voron', 'zakat', 'ternovnik', 'kesh', 'klatch', 'blok', 'pusto']);
const RISING = new Set(['bezdna', 'obsidian', 'dyra', 'efir']);
const PARTICLES = 12;
const GOLDEN = 0.618034;
const frac = (value: number) => value - Math.floor(value);
const round = (value: number) => Math.round(value * 1000) / 1000;

/** How the particles of a collection's art move. */
export const particleMotion = (art: string): ParticleMotion => (FALLING.has(art) ? 'падает' : RISING.has(art) ? 'всплывает' : 'кружит');

/** The twelve particles of a card effect, spread by the golden ratio so that no two overlap in a row. */
export const effectParticles = (): Particle[] =>
  Array.from({ length: PARTICLES }, (_, t) => ({
    kind: (t % 2) as 0 | 1,
    leftPercent: round(4 + 88 * frac(GOLDEN * t)),
    sizePx: 18 + ((7 * t) % 14),
    delayS: round((0.29 * t) % 1.6),
    direction: t % 3 === 0 ? -1 : 1,
    durationS: round(2.2 + ((0.37 * t) % 1.1)),
  }));
