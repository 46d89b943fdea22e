// What the service notices and the support thread's frames change.
import { serviceToast } from './toasts';
import { setView } from './setView';
import { onFrame, type FrameBody, type FrameHandler } from '../core/frames';
import { FRAME_SCHEMA_BY_TYPE } from '../../shared/wire/frameSchemas';

const str = (value: unknown): value is string => typeof value === 'string';

const NOTICE_FRAMES: Record<string, FrameHandler> = {
  'admin:defence-alarm': (d) => {
    if (!Array.isArray(d.строки)) return;
    const lines = d.строки.filter(str);
    serviceToast(`оборона-${lines.join('|').slice(0, 80)}`, 'Оборона: всплеск', lines.join('; '), { where: 'Админка' });
  },
  'admin:attention': (d) => {
    const count = (value: unknown) => (typeof value === 'number' && value >= 0 ? value : 0);
    setView((state) => ({
      adminAttention: {
        reports: count(d.reports),
        support: count(d.support),
        appeals: typeof d.appeals === 'number' ? d.appeals : (state.adminAttention?.appeals ?? 0),
      },
    }));
    if (d.alert && (d.kind === 'report' || d.kind === 'support')) {
      serviceToast(
        `admin-${d.kind}-${str(d.itemId) ? d.itemId : 'без-номера'}`,
        d.kind === 'report' ? 'Новая жалоба' : 'Новое обращение',
        d.kind === 'report' ? 'Поступила новая жалоба на пользовательский контент.' : 'В поддержку пришло новое обращение или сообщение.',
        { where: 'Админка' },
      );
    }
  },
  'notice:new': (d) => {
    if (!str(d.id)) return;
    setView((state) => (state.notices.some((notice) => notice.id === d.id) ? {} : { notices: [d, ...state.notices] }));
  },
  'notice:gone': (d) => setView((state) => ({ notices: state.notices.filter((notice) => notice.id !== d.id) })),
  'notice:read': (d) => setView((state) => ({ notices: Array.isArray(d.список) ? (d.список as FrameBody[]) : state.notices.filter((notice) => notice.id !== d.id) })),
  'support:read': () => setView({ supportUnread: 0 }),
  'support:update': (d) => {
    setView((state) => ({ supportVersion: state.supportVersion + 1, ...(d.kind === 'reply' ? { supportUnread: state.supportUnread + 1 } : {}) }));
    if (d.kind === 'reply') serviceToast('support', 'Поддержка', 'На ваше обращение пришёл новый ответ.');
  },
};

for (const [type, handler] of Object.entries(NOTICE_FRAMES)) onFrame(type, FRAME_SCHEMA_BY_TYPE[type], handler);
