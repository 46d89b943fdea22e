// What the editor content tells its dialog: whether it may close now, its title, whether its styles
// are folded, and the shakes a refused close asks for.
import { createContext, useContext, useEffect } from 'react';

export interface Chrome {
  canClose: boolean;
  title?: string;
  /** The styles column is folded away: the dialog narrows to the card. */
  folded?: boolean;
}
export interface ChromeLink {
  publish(chrome: Chrome): void;
  shake: number;
}

export const EditorChromeContext = createContext<ChromeLink>({ publish: () => undefined, shake: 0 });

export function useProfileEditorChrome(chrome: Chrome): number {
  const link = useContext(EditorChromeContext);
  const { publish } = link;
  const { canClose, title, folded } = chrome;
  useEffect(() => publish({ canClose, title, folded }), [publish, canClose, title, folded]);
  return link.shake;
}
