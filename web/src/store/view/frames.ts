// What the service notices and the support thread's frames change.
import { служебныйТост } from './toasts';
import { setApp } from '../core/useApp';
import { onFrame, type FrameBody, type FrameHandler } from '../core/frames';

const str = (value: unknown): value is string => typeof value === 'string';

const NOTICE_FRAMES: Record<string, FrameHandler> = {
  'notice:new': (d) => {
    if (!str(d.id)) return;
    setApp((state) => (state.notices.some((notice) => notice.id === d.id) ? {} : { notices: [d, ...state.notices] }));
  },
  'notice:gone': (d) => setApp((state) => ({ notices: state.notices.filter((notice) => notice.id !== d.id) })),
  'notice:read': (d) => setApp((state) => ({ notices: Array.isArray(d.список) ? (d.список as FrameBody[]) : state.notices.filter((notice) => notice.id !== d.id) })),
  'support:read': () => setApp({ supportUnread: 0 }),
  'support:update': (d) => {
    setApp((state) => ({ supportVersion: state.supportVersion + 1, ...(d.kind === 'reply' ? { supportUnread: state.supportUnread + 1 } : {}) }));
    if (d.kind === 'reply') служебныйТост('support', 'Поддержка', 'На ваше обращение пришёл новый ответ.');
  },
};

for (const [type, handler] of Object.entries(NOTICE_FRAMES)) onFrame(type, handler);
