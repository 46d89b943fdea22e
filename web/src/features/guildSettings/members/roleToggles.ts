// Role chips of the members table change at once; one worker per member and role sends the wanted
// state, sends again while the wish moved meanwhile, and on failure returns the chip to what the
// service last confirmed.
export interface RoleToggleDeps {
  send: (memberId: string, roleId: string, on: boolean) => Promise<boolean>;
  /** The chip's shown state changed. */
  show: (memberId: string, roleId: string, on: boolean) => void;
  /** The service took this state of the member's role. */
  confirmed: (memberId: string, roleId: string, on: boolean) => void;
  isCurrent: () => boolean;
}

export interface RoleToggles {
  toggle(memberId: string, roleId: string, held: boolean): void;
  /** Whether a change of this member's role is still being sent. */
  pending(memberId: string, roleId: string): boolean;
  clear(): void;
}

const keyOf = (memberId: string, roleId: string) => `${memberId}\u0000${roleId}`;

export function createRoleToggles(deps: RoleToggleDeps): RoleToggles {
  const wanted = new Map<string, boolean>();
  const running = new Set<string>();
  let epoch = 0;

  async function work(memberId: string, roleId: string, key: string, confirmedAtStart: boolean): Promise<void> {
    const mine = epoch;
    let confirmed = confirmedAtStart;
    running.add(key);
    try {
      for (;;) {
        const sent = wanted.get(key)!;
        const done = await deps.send(memberId, roleId, sent);
        if (mine !== epoch || !deps.isCurrent()) return;
        if (done) {
          confirmed = sent;
          deps.confirmed(memberId, roleId, sent);
        }
        if (wanted.get(key) !== sent) continue;
        if (!done) {
          wanted.set(key, confirmed);
          deps.show(memberId, roleId, confirmed);
        }
        return;
      }
    } finally {
      if (mine === epoch) {
        running.delete(key);
        wanted.delete(key);
      }
    }
  }

  return {
    toggle(memberId, roleId, held) {
      const key = keyOf(memberId, roleId);
      const next = !(wanted.get(key) ?? held);
      wanted.set(key, next);
      deps.show(memberId, roleId, next);
      if (!running.has(key)) void work(memberId, roleId, key, held);
    },
    pending: (memberId, roleId) => running.has(keyOf(memberId, roleId)),
    clear() {
      epoch += 1;
      wanted.clear();
      running.clear();
    },
  };
}
