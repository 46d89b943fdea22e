// The raid guard's alert with its lift, while the server's guard holds.
import { useState } from 'react';
import { BusyButton } from '../../kit/BusyButton';
import * as store from '../../store';

/** The alert while the guard is up; the settings page shows it in its settings form. */
export function RaidAlert({ guildId, inSettings = false }: { guildId: string; inSettings?: boolean }) {
  const raid = store.useApp((state) => state.набеги[guildId]);
  const [busy, setBusy] = useState(false);
  const [shownAt] = useState(Date.now);
  if (!raid || raid.until <= shownAt) return null;
  const until = new Date(raid.until).toLocaleTimeString('ru-RU', { hour: '2-digit', minute: '2-digit' });
  return (
    <div className={inSettings ? 'raid-alert raid-alert-settings' : 'raid-alert'} role="status">
      <strong>Защита от набега до {until}</strong>
      <p>
        {store.raidReason(raid.reason)}: {store.RAID_RULE}.
      </p>
      <BusyButton
        className="button small"
        busy={busy}
        data-tip="Если это свои — снимите: новые аккаунты сразу смогут войти, а датчик замолчит на полчаса."
        onClick={async () => {
          setBusy(true);
          await store.снятьНабег(guildId);
          setBusy(false);
        }}
      >
        {busy ? 'Снимаем…' : 'Снять защиту'}
      </BusyButton>
    </div>
  );
}
