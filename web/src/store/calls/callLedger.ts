// The ledger of direct-call invitation frames for the signed-in person: per conversation the last
// frame and whether it is settled, so that repeated, late and foreign deliveries are told apart.
export interface InvitationFrame {
  realmId: string;
  callId: string;
  invitationId: string;
  channelId: string;
  callRevision: number;
  revision: number;
  ordinal: number;
  state: string;
}

export type LedgerAnswer = 'refused' | 'stale' | 'duplicate' | 'clear' | 'show';

const MAX_CONVERSATIONS = 4096;

interface Entry {
  frame: InvitationFrame;
  settled: boolean;
}

let actor: string | null = null;
let realm: { id: string; lifetime: object } | null = null;
const entries = new Map<string, Entry>();

function adopt(person: string): void {
  if (actor === person) return;
  actor = person;
  realm = null;
  entries.clear();
}

function store(frame: InvitationFrame, answerIfRinging: 'show' | 'duplicate'): LedgerAnswer {
  const ringing = frame.state === 'ringing';
  entries.set(frame.channelId, { frame, settled: !ringing });
  return ringing ? answerIfRinging : 'clear';
}

function compare(stored: InvitationFrame, frame: InvitationFrame): LedgerAnswer {
  if (frame.callRevision < stored.callRevision) return 'stale';
  if (frame.callRevision === stored.callRevision && frame.callId !== stored.callId) return 'refused';
  if (frame.callRevision > stored.callRevision) return store(frame, 'show');
  if (frame.revision < stored.revision || frame.ordinal < stored.ordinal) return 'stale';
  if (frame.ordinal === stored.ordinal && frame.invitationId !== stored.invitationId) return 'refused';
  if (frame.ordinal === stored.ordinal && frame.revision === stored.revision) {
    return frame.state === stored.state ? store(frame, 'duplicate') : 'refused';
  }
  return store(frame, 'show');
}

export const callInvitationLedger = {
  hasRealm(person: string): boolean {
    return actor === person && realm !== null;
  },

  apply(person: string, lifetime: object, frame: InvitationFrame): LedgerAnswer {
    adopt(person);
    if (realm && realm.id !== frame.realmId) {
      if (realm.lifetime === lifetime) return 'refused';
      entries.clear();
    }
    realm = { id: frame.realmId, lifetime };
    const stored = entries.get(frame.channelId);
    if (!stored) {
      if (entries.size >= MAX_CONVERSATIONS) return 'refused';
      return store(frame, 'show');
    }
    return compare(stored.frame, frame);
  },

  current(person: string, frame: InvitationFrame): boolean {
    const entry = actor === person ? entries.get(frame.channelId) : undefined;
    if (!entry || entry.settled || entry.frame.state !== 'ringing') return false;
    const stored = entry.frame;
    return stored.realmId === frame.realmId && stored.callId === frame.callId && stored.invitationId === frame.invitationId && stored.revision === frame.revision;
  },

  settle(person: string, frame: InvitationFrame): void {
    if (this.current(person, frame)) (entries.get(frame.channelId) as Entry).settled = true;
  },

  reset(): void {
    actor = null;
    realm = null;
    entries.clear();
  },
};
