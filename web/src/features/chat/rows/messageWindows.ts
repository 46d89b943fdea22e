// The windows a row's menu opens about one message of this channel: forwarding and the report.
import { useEffect, useState } from 'react';

export type MessageWindow = { panel: 'пересылка' | 'жалоба'; messageId: string } | null;

export function useMessageWindows(channelId: string | null | undefined): [MessageWindow, () => void] {
  const [open, setOpen] = useState<MessageWindow>(null);
  useEffect(() => {
    const onOpen = (event: Event) => {
      const detail = (event as CustomEvent<{ panel?: unknown; channelId?: unknown; messageId?: unknown } | null>).detail;
      if (detail?.channelId !== channelId || typeof detail?.messageId !== 'string') return;
      if (detail.panel === 'пересылка' || detail.panel === 'жалоба') setOpen({ panel: detail.panel, messageId: detail.messageId });
    };
    window.addEventListener('quoval:open', onOpen);
    return () => window.removeEventListener('quoval:open', onOpen);
  }, [channelId]);
  return [open, () => setOpen(null)];
}
