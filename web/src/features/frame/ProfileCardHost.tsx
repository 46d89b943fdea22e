// The person's card while the store holds an opening; its code loads with the first opening.
import { PanelGuard } from '../../kit/PanelGuard';
import * as store from '../../store';
import { ProfileCard } from './chunks';

export function ProfileCardHost() {
  const open = store.useApp((state) => state.profile !== null);
  if (!open) return null;
  return (
    <PanelGuard название="Профиль" тесно приЗакрытии={store.closeProfile} ждём="Открываем профиль…">
      <ProfileCard />
    </PanelGuard>
  );
}
