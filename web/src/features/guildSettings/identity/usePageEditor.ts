// One editor per page for its life: it reads the right as it stands when a change or a save starts,
// loads when the page opens, and drops late answers when the page goes.
import { useEffect, useLayoutEffect, useState } from 'react';

interface PageEditor {
  load: (kind: 'reset') => Promise<void>;
  retire: () => void;
}

export function usePageEditor<E extends PageEditor>(make: (allowed: () => boolean) => E, allowed: boolean): E {
  const [box] = useState(() => {
    let now = allowed;
    return { editor: make(() => now), follow: (value: boolean) => void (now = value) };
  });
  useLayoutEffect(() => box.follow(allowed));
  const { editor } = box;
  useEffect(() => {
    void editor.load('reset');
    return editor.retire;
  }, [editor]);
  return editor;
}
