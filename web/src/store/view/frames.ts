// What the service notices and the support thread's frames change.
import { serviceToast } from './toasts';
import { setView } from './setView';
import { onFrames, type FrameBody, type FrameHandler } from '../core/frames';
import { mediaSide } from '../core/mediaLink';
import { me } from '../core/currentUser';
import { showSystemNotice } from '../core/systemNotice';
import { closePopovers } from './popovers';
import { navigationGuard } from './navigationGuard';
import { moveTo } from './place';

const str = (value: unknown): value is string => typeof value === 'string';
// Staff alarms are for operators only, whoever else's page the gateway reaches.
const operator = (): boolean => me()?.isAdmin === true;

const openConsole = (): void => {
  closePopovers();
  navigationGuard.mark('admin', null);
  moveTo({ view: 'admin', удержанаВРейке: null });
};

/** The system's notification of a new report or ticket, with the message sound; none in do-not-disturb. */
function staffNotice(kind: 'report' | 'support', itemId: unknown, text: string): void {
  if (me()?.status === 'dnd') return;
  showSystemNotice('QUORIN Админка', text, { tag: `admin-${kind}-${str(itemId) && itemId !== '' ? itemId : 'new'}`, url: '/?admin=1', onClick: openConsole });
  mediaSide().звуки?.message(false);
}

/** A counter as the console keeps it: a non-negative number, anything else read as 0. */
export const attentionCount = (value: unknown): number => Math.max(0, Number(value) || 0);

const NOTICE_FRAMES: Record<string, FrameHandler> = {
  'admin:defence-alarm': (d) => {
    if (!operator() || !Array.isArray(d.строки)) return;
    const lines = d.строки.filter(str);
    if (lines.length === 0) return;
    serviceToast(`оборона-${lines.join('|').slice(0, 80)}`, 'Оборона: всплеск', lines.join('; '), { where: 'Админка' });
  },
  'admin:attention': (d) => {
    if (!operator()) return;
    setView((state) => ({
      adminAttention: {
        reports: attentionCount(d.reports),
        support: attentionCount(d.support),
        appeals: d.appeals === undefined || d.appeals === null ? (state.adminAttention?.appeals ?? 0) : attentionCount(d.appeals),
      },
      ...(d.kind === 'support' && str(d.itemId) && d.itemId !== '' ? { тронутоОбращение: { id: d.itemId, n: (state.тронутоОбращение?.n ?? 0) + 1 } } : {}),
    }));
    if (d.alert && (d.kind === 'report' || d.kind === 'support')) {
      const text = d.kind === 'report' ? 'Поступила новая жалоба на пользовательский контент.' : 'В поддержку пришло новое обращение или сообщение.';
      serviceToast(`admin-${d.kind}-${str(d.itemId) ? d.itemId : 'без-номера'}`, d.kind === 'report' ? 'Новая жалоба' : 'Новое обращение', text, { where: 'Админка' });
      staffNotice(d.kind, d.itemId, text);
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

export const installViewFrames = (): void => onFrames(NOTICE_FRAMES);
