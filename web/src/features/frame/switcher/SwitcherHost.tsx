// Shows the jump box while it is open; every rise of the store's counter opens it.
import { useEffect, useRef } from 'react';
import * as store from '../../../store';
import { QuickSwitcher } from '../chunks';
import { PanelGuard } from '../../../kit/PanelGuard';
import { closeSwitcher, openSwitcher, useSwitcherOpen } from './switcherOpen';

export function SwitcherHost() {
  const open = useSwitcherOpen((state) => state.open);
  const nonce = store.useApp((state) => state.quickSwitcherNonce);
  const seen = useRef(nonce);
  useEffect(() => {
    if (nonce > seen.current) openSwitcher();
    seen.current = nonce;
  }, [nonce]);
  useEffect(() => closeSwitcher, []);
  if (!open) return null;
  return (
    <PanelGuard название="Быстрый переход" тесно приЗакрытии={closeSwitcher}>
      <QuickSwitcher onClose={closeSwitcher} />
    </PanelGuard>
  );
}
