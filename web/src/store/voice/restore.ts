// Rejoining the call this tab was in before a reload; a failed rejoin keeps the record and tries
// again when the browser is back online (a DM call only within two minutes).
import { captureSessionOwner } from '../../services/session/useSession';
import { loadWireValidation, wireValidationReady } from '../../shared/wireValidation';
import { me } from '../core/currentUser';
import { app } from '../core/useApp';
import { hasCallRecord, readCallRecord, removeCallRecord, writeCallRecord, type CallRecord } from './callRecord';
import { rememberMutedBeforeDeafen } from './callKeeping';
import { joinCall } from './join';
import { whenOnline } from './networkWait';
import { setVoice, voice } from './voiceCell';

const DM_RESTORE_WINDOW_MS = 120_000;

export function restoreWhenOnline(record: CallRecord): void {
  writeCallRecord(record);
  const owner = captureSessionOwner();
  // A DM call answered by invitation may come back at any time; other DM calls only for a while.
  const until = record.kind === 'dm' && !record.dmAcceptance ? Date.now() + DM_RESTORE_WINDOW_MS : Infinity;
  whenOnline(() => {
    if (owner()) void restore();
  }, until);
}

export async function restore(): Promise<void> {
  const user = me();
  if (!user) return;
  if (hasCallRecord() && !wireValidationReady()) {
    const owner = captureSessionOwner();
    await loadWireValidation().catch(() => undefined);
    if (!owner()) return;
  }
  const record = readCallRecord(user.steamId64, (id) => app().channelGuild[id] ?? null);
  if (record === null || voice().channelId) {
    setVoice({ восстановление: null });
    return;
  }
  if (record === 'invalid') {
    removeCallRecord();
    setVoice({ восстановление: null });
    return;
  }
  setVoice({ восстановление: { channelId: record.channelId, channelName: record.channelName, kind: record.kind, guildId: record.guildId } });
  rememberMutedBeforeDeafen(record.mutedBeforeDeafen ?? null);
  try {
    const rejoin = { muted: record.muted, deafened: record.deafened, sharing: record.sharing, by: 'restore' as const };
    const options = record.dmAcceptance ? { dmInvitation: record.dmAcceptance.purpose } : {};
    const outcome = await joinCall(record.channelId, record.channelName, record.kind, rejoin, options);
    if (outcome.kind === 'failed') restoreWhenOnline(record);
  } finally {
    setVoice({ восстановление: null });
  }
}
