// The service's notices above the main column: at most three, long ones folded.
import { Megaphone, ShieldWarning, Warning, X } from '@phosphor-icons/react';
import { useState } from 'react';
import { z } from 'zod';
import * as store from '../../store';

const noticeSchema = z.object({
  id: z.string(),
  kind: z.enum(['announce', 'warning', 'standing']).catch('announce'),
  title: z.string().catch(''),
  body: z.string().catch(''),
  personal: z.boolean().catch(false),
  action: z.object({ куда: z.enum(['подписка', 'аккаунт', 'нарушения']), label: z.string() }).optional().catch(undefined),
});
type Notice = z.infer<typeof noticeSchema>;

const FOLD_AFTER = 110;
const SECTIONS: Record<string, string> = { подписка: 'subscription', аккаунт: 'account', нарушения: 'standing' };

function NoticeCard({ notice }: { notice: Notice }) {
  const body = notice.body;
  const personal = notice.personal;
  const target = notice.action?.куда ?? null;
  const alwaysOpen = personal && target !== null && target !== 'подписка';
  const foldable = !alwaysOpen && body.length > FOLD_AFTER;
  const [open, setOpen] = useState(false);
  const Mark = notice.kind === 'warning' ? Warning : notice.kind === 'standing' ? ShieldWarning : Megaphone;
  return (
    <article className="notice" data-kind={notice.kind}>
      <Mark className="notice-mark" size={20} weight="fill" aria-hidden="true" />
      <div className="notice-text">
        <h3>{notice.title}</h3>
        <p data-folded={foldable && !open ? '' : undefined}>{body}</p>
        <div className="notice-actions">
          {foldable ? (
            <button type="button" className="link-button" onClick={() => setOpen(!open)}>
              {open ? 'Свернуть' : 'Подробнее'}
            </button>
          ) : null}
          {target && notice.action ? (
            <button
              type="button"
              className="button small"
              onClick={() => {
                store.openSettings(SECTIONS[target]);
                store.closeNotice(notice.id);
              }}
            >
              {notice.action.label}
            </button>
          ) : null}
        </div>
      </div>
      <button type="button" className="icon-button notice-close" aria-label={personal ? 'Прочитано' : 'Закрыть'} data-tip={personal ? 'Прочитано' : 'Закрыть'} onClick={() => store.closeNotice(notice.id)}>
        <X size={16} />
      </button>
    </article>
  );
}

export function NoticesStack() {
  const stored = store.useApp((state) => state.notices);
  const notices = stored.flatMap((item) => {
    const parsed = noticeSchema.safeParse(item);
    return parsed.success ? [parsed.data] : [];
  });
  if (notices.length === 0) return null;
  return (
    <section className="notices" role="region" aria-label="Уведомления">
      {notices.slice(0, 3).map((notice) => (
        <NoticeCard key={notice.id} notice={notice} />
      ))}
    </section>
  );
}
