// The "Приглашения" page of a server's settings: entry by links and its pause, the live links with
// their terms, making, copying and closing links.
import { Plus } from '@phosphor-icons/react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { useChangeAfterMount } from '../../../kit/useChangeAfterMount';
import { useCopied } from '../../../kit/useCopied';
import { ConfirmDialog } from '../../../kit/confirm';
import { ListSkeleton } from '../../../kit/Loaders';
import { useDelayedVisible } from '../../../kit/useDelayedVisible';
import { запрос } from '../../../services/api/apiClient';
import { useStreamerMode } from '../../../services/cache/streamerMode';
import { captureSessionOwner, useSession } from '../../../services/session/useSession';
import { inviteAddress } from '../../../shared/inviteAddress';
import * as store from '../../../store';
import { useSearchHit } from '../../settings';
import { CREATE_CONDITION, CreateInvitePanel } from './CreateInvitePanel';
import { createInviteList, type InviteList, type InviteRequest } from './inviteList';
import { InvitePause } from './InvitePause';
import { linkAssignableRoles } from './inviteRows';
import { InviteTable } from './InviteTable';
import './invites.css';

const TICK_MS = 30_000;

const json = (body: unknown): RequestInit => ({ body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });
const toast = (key: string, text: string) => store.showToast({ вид: 'служебное', id: key, authorName: 'Приглашения', preview: text });

function useInviteList(guildId: string, userId: string | null): InviteList {
  const list = useMemo(() => {
    const isCurrent = captureSessionOwner();
    const path = `/api/guilds/${encodeURIComponent(guildId)}/invites`;
    return createInviteList({
      isCurrent: () => isCurrent() && userId !== null,
      read: (cursor, signal) => запрос(cursor === null ? path : `${path}?cursor=${encodeURIComponent(cursor)}`, { signal }),
      create: (body) => запрос(path, { method: 'POST', ...json(body) }),
      revoke: (code) => запрос(`${path}/${encodeURIComponent(code)}`, { method: 'DELETE' }),
      toast,
    });
  }, [guildId, userId]);
  useEffect(() => {
    if (userId !== null) list.load();
    return () => list.stop();
  }, [list, userId]);
  useChangeAfterMount(store.useApp((state) => state.ссылкиОбновлены), () => list.load());
  return list;
}

function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), TICK_MS);
    return () => clearInterval(timer);
  }, []);
  return now;
}

function useCopy(): { copied: string | null; copy: (code: string) => void } {
  const { copied, copy } = useCopied();
  return {
    copied,
    copy: (code) => {
      const link = inviteAddress(code);
      copy(code, link, () => toast('inv-copy', useStreamerMode.getState().enabled ? 'Не удалось скопировать приглашение. Буфер обмена недоступен.' : `Не удалось скопировать. Ссылка: ${link}`));
    },
  };
}

export function InviteSettings({ guildId }: { guildId: string }) {
  const userId = useSession((session) => session.user?.steamId64 ?? null);
  const guild = store.useApp((state) => (state.guild?.id === guildId ? state.guild : null));
  const list = useInviteList(guildId, userId);
  const state = useStore(list.store);
  const now = useNow();
  const { copied, copy } = useCopy();
  const [panelOpen, setPanelOpen] = useState(false);
  const opener = useRef<HTMLButtonElement>(null);
  const showLoader = useDelayedVisible(state.rows === null && state.loading && !state.firstFailed);
  const roles = useMemo(() => linkAssignableRoles(guild, userId), [guild, userId]);

  const createLocked = state.rows === null || state.unavailable !== null || state.firstFailed || state.creating || state.unconfirmed;

  // A search hit on the panel's settings opens it once, as soon as making a link is allowed.
  const hit = useSearchHit();
  const [hitSeen, setHitSeen] = useState(0);
  const [openAsked, setOpenAsked] = useState(false);
  if (hit && hit.n !== hitSeen) {
    setHitSeen(hit.n);
    if (hit.запись.раздел === 'invites' && hit.запись.когда === CREATE_CONDITION) setOpenAsked(true);
  }
  if (openAsked && !createLocked) {
    setOpenAsked(false);
    setPanelOpen(true);
  }
  const closePanel = () => {
    setPanelOpen(false);
    opener.current?.focus();
  };
  const create = async (body: InviteRequest) => {
    if (await list.create(body)) closePanel();
  };
  const revoke = async (code: string) => {
    const sure = await ConfirmDialog({
      title: 'Закрыть эту ссылку?',
      message: 'Кто перейдёт по ней после этого — не войдёт. Те, кто уже вошёл, остаются на сервере.',
      confirmLabel: 'Закрыть',
      danger: true,
    });
    if (sure) await list.revoke(code);
  };

  return (
    <div className="inv-page">
      {guild && <InvitePause guild={guild} toast={toast} />}
      <div className="inv-toolbar">
        <button ref={opener} type="button" className="inv-button primary" disabled={createLocked} aria-expanded={panelOpen} onClick={() => (panelOpen ? closePanel() : setPanelOpen(true))}>
          <Plus size={16} /> Создать приглашение
        </button>
      </div>
      {panelOpen && <CreateInvitePanel roles={roles} creating={state.creating} locked={state.unconfirmed} onCreate={(body) => void create(body)} onCancel={closePanel} />}
      {state.unconfirmed && (
        <div className="inv-alert" role="alert">
          <p>Результат действия не подтверждён. Обновите список и проверьте актуальные ссылки перед новой попыткой. Запрос мог выполниться позднее.</p>
          <button type="button" className="inv-button" disabled={state.loading} onClick={() => list.load(true)}>
            Обновить список
          </button>
        </div>
      )}
      {state.unavailable ? (
        <div className="inv-state">
          <strong>Ссылки сейчас недоступны.</strong>
          <p>{state.unavailable}</p>
        </div>
      ) : state.rows === null ? (
        state.firstFailed ? (
          <div className="inv-state" role="alert">
            <strong>Список приглашений не загрузился.</strong>
            <p>Это не значит, что ссылок нет, — ответа не пришло.</p>
            <button type="button" className="inv-button" onClick={() => list.load()}>
              Повторить
            </button>
          </div>
        ) : (
          showLoader && <ListSkeleton rows={4} label="Загружаем ссылки…" />
        )
      ) : (
        <>
          {state.stale && (
            <div className="inv-stale" role="status">
              <span>Список мог устареть — обновить не вышло.</span>
              <button type="button" className="inv-button" onClick={() => list.load()}>
                Повторить
              </button>
            </div>
          )}
          <h3 className="inv-heading">
            Активные приглашения — {state.rows.length}
            {state.more ? '+' : ''}
          </h3>
          {state.rows.length === 0 ? (
            <div className="inv-state">
              <strong>Приглашений пока нет</strong>
              <p>Создайте ссылку и поделитесь ею с теми, кого хотите видеть на сервере. Срок и число входов можно выбрать заранее.</p>
            </div>
          ) : (
            <InviteTable rows={state.rows} guild={guild} now={now} copied={copied} revoking={state.revoking} locked={state.unconfirmed} onCopy={copy} onRevoke={(code) => void revoke(code)} />
          )}
          {state.more && (
            <div className="inv-more">
              <p>Показаны {state.rows.length} новейших — живых ссылок больше, и каждая из них пускает на сервер.</p>
              <button type="button" className="inv-button" disabled={state.loading || state.loadingMore} onClick={() => list.loadMore()}>
                {state.loadingMore ? 'Загружаем…' : 'Показать ещё'}
              </button>
            </div>
          )}
        </>
      )}
    </div>
  );
}
