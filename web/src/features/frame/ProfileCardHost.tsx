// The person's card while the store holds an opening; its code loads with the first opening, and it
// stays mounted after, since the windows a card hands over to (report, share) outlive the card.
import { useState } from 'react';
import { PanelGuard } from '../../kit/PanelGuard';
import * as store from '../../store';
import { ProfileCard } from './chunks';

export function ProfileCardHost() {
  const open = store.useApp((state) => state.profile !== null);
  const [loaded, setLoaded] = useState(open);
  if (open && !loaded) setLoaded(true);
  if (!loaded) return null;
  return (
    <PanelGuard название="Профиль" тесно приЗакрытии={store.closeProfile} ждём={open ? 'Открываем профиль…' : null}>
      <ProfileCard />
    </PanelGuard>
  );
}
