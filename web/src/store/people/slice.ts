// Conversations and people: direct messages and their order, friends and requests, blocks, ignores,
// presence and activity.
import type { DmSummary } from '../../shared/wire/people';

export interface PeopleState {
  dms: DmSummary[];
  dmOrder: string[];
  dmPins: string[];
  friends: Record<string, unknown>[];
  incoming: Record<string, unknown>[];
  outgoing: Record<string, unknown>[];
  incomingTotal: number;
  incomingTotalT: number;
  friendsLoaded: boolean;
  friendsFailed: boolean;
  blocksLoaded: boolean;
  blocksFailed: boolean;
  blocksLoading: boolean;
  friendNicknames: Record<string, string>;
  blocked: Record<string, unknown>[];
  ignored: Record<string, unknown>[];
  presence: Record<string, boolean>;
  activity: Record<string, Record<string, unknown>>;
  контакты: Record<string, unknown>[];
  активныеРазрешили: Set<string> | null;
  incomingSeenActor: string | null;
  incomingSeenThrough: string | null;
  incomingLegacySeen: string[];
}

export const initialPeopleState = (): PeopleState => ({
  dms: [],
  dmOrder: [],
  dmPins: [],
  friends: [],
  incoming: [],
  outgoing: [],
  incomingTotal: 0,
  incomingTotalT: 0,
  friendsLoaded: false,
  friendsFailed: false,
  blocksLoaded: false,
  blocksFailed: false,
  blocksLoading: false,
  friendNicknames: {},
  blocked: [],
  ignored: [],
  presence: {},
  activity: {},
  контакты: [],
  активныеРазрешили: null,
  incomingSeenActor: null,
  incomingSeenThrough: null,
  incomingLegacySeen: [],
});
