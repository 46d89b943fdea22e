// The quick audio menu as a call surface opens it from a caret: one at a time, a second press closes it.
import { useCallback, useState, type ReactNode } from 'react';
import { PanelGuard } from '../../kit/PanelGuard';
import { rectOf, type Rect } from '../../kit/placement';
import * as store from '../../store';
import { QuickAudioMenu } from './chunks';

interface Open {
  kind: 'input' | 'output';
  anchor: Rect;
  trigger: HTMLElement;
}

export function useQuickAudio(): { open(kind: 'input' | 'output', pod: HTMLElement, trigger: HTMLElement): void; menu: ReactNode } {
  const [shown, setShown] = useState<Open | null>(null);
  const close = useCallback(() => setShown(null), []);
  const open = useCallback((kind: 'input' | 'output', pod: HTMLElement, trigger: HTMLElement) => {
    const anchor = rectOf(pod);
    setShown((current) => (current?.kind === kind ? null : { kind, trigger, anchor }));
  }, []);
  const menu = shown ? (
    <PanelGuard название="Настройки звука" тесно ждём="Открываем настройки звука…" приЗакрытии={close}>
      <QuickAudioMenu kind={shown.kind} anchor={shown.anchor} trigger={shown.trigger} onClose={close} onOpenSettings={() => store.openSettings('devices')} />
    </PanelGuard>
  ) : null;
  return { open, menu };
}
