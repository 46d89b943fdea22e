// How many join requests wait on a server, for a member who may review them; read again whenever the
// service says the requests changed.
import { useEffect, useState } from 'react';
import { запрос } from '../services/api/apiClient';
import { guildJoinAdminViewSchema } from '../shared/wire/guildJoin';
import * as store from '../store';

export function usePendingJoinRequestsCount(guildId: string, allowed: boolean): number {
  const changes = store.useApp((state) => state.заявкиОбновлены);
  const [read, setRead] = useState<{ guildId: string; count: number } | null>(null);
  useEffect(() => {
    if (!allowed) return;
    let current = true;
    void (async () => {
      const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/join-settings`, { cache: 'no-store' });
      if (!current || !outcome.ok) return;
      const view = guildJoinAdminViewSchema.safeParse(await outcome.json());
      if (current && view.success) setRead({ guildId, count: view.data.pendingRequests });
    })();
    return () => {
      current = false;
    };
  }, [guildId, allowed, changes]);
  return allowed && read?.guildId === guildId ? read.count : 0;
}
