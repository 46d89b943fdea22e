// What the editor content tells its dialog: whether it may close now, its title, and the shakes a
// refused close asks for.
import { createContext, useContext, useEffect } from 'react';

export interface Chrome {
  canClose: boolean;
  title?: string;
}
export interface ChromeLink {
  publish(chrome: Chrome): void;
  shake: number;
}

export const EditorChromeContext = createContext<ChromeLink>({ publish: () => undefined, shake: 0 });

export function useProfileEditorChrome(chrome: Chrome): number {
  const link = useContext(EditorChromeContext);
  const { publish } = link;
  const { canClose, title } = chrome;
  useEffect(() => publish({ canClose, title }), [publish, canClose, title]);
  return link.shake;
}
