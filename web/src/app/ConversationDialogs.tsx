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

type GroupDialogView = typeof GroupInviteModal | typeof GroupSettingsModal;

/** A group's dialog while the store names an open group the user is in. */
function GroupDialog({ id, title, close, View }: { id: string | null; title: string; close: () => void; View: GroupDialogView }) {
  const dm = store.useApp((state) => state.dms.find((one) => one.id === id && one.type === 'group'));
  if (!dm) return null;
  return (
    <PanelGuard название={title} приЗакрытии={close}>
      <View key={dm.id} dm={dm} onClose={close} />
    </PanelGuard>
  );
}

export function ConversationDialogs() {
  const inviteFor = store.useApp((state) => state.groupInviteFor);
  const settingsFor = store.useApp((state) => state.groupSettingsFor);
  return (
    <>
      <NewDm />
      <GroupDialog id={inviteFor} title="Пригласить в группу" close={store.closeGroupInvite} View={GroupInviteModal} />
      <GroupDialog id={settingsFor} title="Настройки группы" close={store.closeGroupSettings} View={GroupSettingsModal} />
    </>
  );
}
