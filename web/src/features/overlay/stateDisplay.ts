// What the overlay window draws from a host state: the main page already chose and ordered the
// rows and cards, so they are drawn as they come; only the theme is resolved here.
import type { OverlayDisplay } from '../../services/desktop/overlayDisplay';
import type { OverlayState } from './overlayState';

export function displayOfState(state: OverlayState, prefersLight: boolean): OverlayDisplay {
  const { settings, voice, deck } = state;
  const light = settings.theme === 'light' || (settings.theme === 'system' && prefersLight);
  return {
    opacity: settings.opacity,
    onlySpeaking: settings.onlySpeaking,
    voiceCorner: settings.voiceCorner,
    toastCorner: settings.toastCorner,
    theme: light ? 'light' : 'dark',
    rows: (voice?.members ?? []).map((member) => ({ id: member.userId, name: member.name, speaking: member.speaking })),
    hiddenRows: voice?.hidden ?? 0,
    cards: deck.cards.map((card) => ({ id: card.id, kind: card.kind === 'call' ? 'call' : 'message', from: card.author, text: card.text })),
    waiting: deck.count,
  };
}
