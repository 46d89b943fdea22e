// The conversation dialogs the direct-messages list asks for through the store.
import { useMemo } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { PanelGuard } from '../kit/PanelGuard';
import * as store from '../store';
import { NewDmModal } from './chunkTable';

const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

function NewDm() {
  const ids = store.useApp((state) => state.newDmFor);
  const known = store.useApp(useShallow((state) => ({ friends: state.friends, dms: state.dms })));
  // Taken once per opening: the dialog is bound to the people it opened with.
  const initial = useMemo(() => (ids ?? []).map((id) => {
    const friend = known.friends.find((person) => person.steamId64 === id);
    const member = known.dms.flatMap((dm) => dm.members).find((person) => person.steamId64 === id);
    return { steamId64: id, name: text(friend?.name) ?? member?.name ?? id, avatar: text(friend?.avatar) ?? member?.avatar ?? null };
  }), [ids]);
  if (ids === null) return null;
  return (
    <PanelGuard название="Новое сообщение" приЗакрытии={store.closeNewDm}>
      <NewDmModal key={ids.join(',')} initial={initial} onClose={store.closeNewDm} />
    </PanelGuard>
  );
}

export function ConversationDialogs() {
  return <NewDm />;
}
