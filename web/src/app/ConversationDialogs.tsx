// The conversation dialogs the direct-messages list asks for through the store.
import { useState } from 'react';
import { PanelGuard } from '../kit/PanelGuard';
import * as store from '../store';
import { GroupInviteModal, GroupSettingsModal, NewDmModal } from './chunkTable';

const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

/** The people to preselect, named as the store knows them when the dialog opens. */
function peopleOf(ids: readonly string[]) {
  const { friends, dms } = store.useApp.getState();
  return ids.map((id) => {
    const friend = friends.find((person) => person.steamId64 === id);
    const member = dms.flatMap((dm) => dm.members).find((person) => person.steamId64 === id);
    return { steamId64: id, name: text(friend?.name) ?? member?.name ?? id, avatar: text(friend?.avatar) ?? member?.avatar ?? null };
  });
}

function NewDmOpening({ ids }: { ids: readonly string[] }) {
  const [initial] = useState(() => peopleOf(ids));
  return <NewDmModal initial={initial} onClose={store.closeNewDm} />;
}

function NewDm() {
  const ids = store.useApp((state) => state.newDmFor);
  if (ids === null) return null;
  return (
    <PanelGuard название="Новое сообщение" приЗакрытии={store.closeNewDm}>
      <NewDmOpening key={ids.join(',')} ids={ids} />
    </PanelGuard>
  );
}

function GroupInvite() {
  const id = store.useApp((state) => state.groupInviteFor);
  const dm = store.useApp((state) => state.dms.find((one) => one.id === id && one.type === 'group'));
  if (!dm) return null;
  return (
    <PanelGuard название="Пригласить в группу" приЗакрытии={store.closeGroupInvite}>
      <GroupInviteModal key={dm.id} dm={dm} onClose={store.closeGroupInvite} />
    </PanelGuard>
  );
}

function GroupSettings() {
  const id = store.useApp((state) => state.groupSettingsFor);
  const dm = store.useApp((state) => state.dms.find((one) => one.id === id && one.type === 'group'));
  if (!dm) return null;
  return (
    <PanelGuard название="Настройки группы" приЗакрытии={store.closeGroupSettings}>
      <GroupSettingsModal key={dm.id} dm={dm} onClose={store.closeGroupSettings} />
    </PanelGuard>
  );
}

export function ConversationDialogs() {
  return (
    <>
      <NewDm />
      <GroupInvite />
      <GroupSettings />
    </>
  );
}
