// What the overlay draws from its settings and a scene: the plates' look and corners, the voice rows
// it has room for and the cards the message filter lets through.
import type { OverlayPosition, OverlaySettings } from './overlaySettings';

export interface OverlayMember {
  id: string;
  name: string;
  speaking: boolean;
}
export interface OverlayCard {
  id: string;
  kind: 'message' | 'call';
  from: string;
  text: string;
}
export interface OverlayScene {
  members: OverlayMember[];
  cards: OverlayCard[];
}

export interface OverlayDisplay {
  opacity: number;
  onlySpeaking: boolean;
  voiceCorner: OverlayPosition;
  toastCorner: OverlayPosition;
  theme: 'dark' | 'light';
  rows: OverlayMember[];
  hiddenRows: number;
  cards: OverlayCard[];
  /** Messages collected in the counter while the user played. */
  waiting: number;
}

const CAPSULE_MAX = 4;

export function overlayDisplay(settings: OverlaySettings, scene: OverlayScene, theme: 'dark' | 'light'): OverlayDisplay {
  const speaking = scene.members.filter((member) => member.speaking);
  const ordered = settings.onlySpeaking ? speaking : [...speaking, ...scene.members.filter((member) => !member.speaking)];
  const limit = settings.onlySpeaking ? CAPSULE_MAX : settings.maxRows;
  return {
    opacity: settings.opacity,
    onlySpeaking: settings.onlySpeaking,
    voiceCorner: settings.onlySpeaking ? settings.islandAt : settings.voiceCorner,
    toastCorner: settings.toastCorner,
    theme,
    rows: ordered.slice(0, limit),
    hiddenRows: Math.max(0, ordered.length - limit),
    cards: scene.cards.filter((card) => card.kind === 'call' || settings.messages !== 'off'),
    waiting: 0,
  };
}

const people = ['Аня', 'Борис', 'Вика', 'Гоша', 'Даша', 'Егор', 'Женя', 'Зоя', 'Илья', 'Катя', 'Лёва', 'Маша'];
const members = (speakers: number): OverlayMember[] => people.map((name, i) => ({ id: `m${i}`, name, speaking: i < speakers }));

export type OverlaySceneName = 'talk' | 'messages' | 'call';

/** The demo scenes the settings preview shows. */
export const OVERLAY_SCENES: Readonly<Record<OverlaySceneName, OverlayScene>> = {
  talk: { members: members(2), cards: [] },
  messages: {
    members: members(1),
    cards: [
      { id: 'c1', kind: 'message', from: 'Вика', text: 'Заходи после катки, есть разговор' },
      { id: 'c2', kind: 'message', from: 'Гоша', text: 'Скинул карту в личку' },
    ],
  },
  call: { members: members(0), cards: [{ id: 'c3', kind: 'call', from: 'Даша', text: 'Входящий звонок' }] },
};
