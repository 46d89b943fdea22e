// The profile editor while the store holds it open; its code loads with the first opening.
import { PanelGuard } from '../../../kit/PanelGuard';
import { chunkPart } from '../../../kit/chunks';
import { closeProfileEditor, useApp } from '../../../store';

const ProfileEditorDialog = chunkPart<object>('рамка-редактора-профиля', 'ProfileEditorDialog');

export function ProfileEditorHost() {
  const open = useApp((state) => state.profileEditorOpen);
  if (!open) return null;
  return (
    <PanelGuard название="Редактор профиля" приЗакрытии={closeProfileEditor} ждём="Открываем редактор профиля…">
      <ProfileEditorDialog />
    </PanelGuard>
  );
}
