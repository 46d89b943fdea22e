// The sessions page: where the account is signed in, signing out one other device or all of them.
import { Desktop, DeviceMobile, Globe, X } from '@phosphor-icons/react';
import { useEffect, useRef, useState } from 'react';
import { ConfirmDialog } from '../../../../kit/confirm';
import { notice } from '../../../../kit/notice';
import { useSession } from '../../../../services/session/useSession';
import type { SessionRow } from '../../../../shared/wire/account';
import { openSettings } from '../../../../store';
import { accountRefusalText } from '../account/accountRefusalText';
import { revokeOtherSessions, revokeSession } from '../account/accountRequests';
import { clockNow } from '../account/clock';
import { useSessionBound } from '../account/sessionBound';
import { deviceName } from './deviceName';
import { clientWord, deviceKind, othersText, relativeTime } from './sessionTexts';
import { useSessionList } from './useSessionList';
import '../account/accountPages.css';

const ICONS = { phone: DeviceMobile, computer: Desktop, browser: Globe } as const;

function Row({ row, now, onRevoke, disabled }: { row: SessionRow; now: number; onRevoke?: () => void; disabled: boolean }) {
  const Icon = ICONS[deviceKind(row)];
  const title = deviceName(row);
  const seen = relativeTime(row.lastSeenAt, now);
  return (
    <div className="sess-row">
      <span className="sess-icon" aria-hidden="true">
        <Icon size={20} />
      </span>
      <div className="sess-text">
        <div className="sess-title">{title}</div>
        <div className="sess-meta">
          {[clientWord(row), row.current ? 'это устройство' : null, row.ip, `последняя активность ${seen}`, `вход ${relativeTime(row.createdAt, now)}`].filter(Boolean).join(' · ')}
        </div>
      </div>
      {onRevoke ? (
        <button
          type="button"
          className="sess-revoke"
          title="Выйти на этом устройстве"
          aria-label={`Выйти на устройстве: ${title}, ${clientWord(row)}, последняя активность ${seen}`}
          disabled={disabled}
          onClick={onRevoke}
        >
          <X size={16} />
        </button>
      ) : null}
    </div>
  );
}

export default function SessionsPage() {
  const { owner, gone } = useSessionBound();
  const local = useSession((state) => state.user?.provider !== 'steam');
  const list = useSessionList(owner, gone);
  const { rows, more, loading, error, stale, setRows, setMore, setError, setStale, load } = list;
  const [revoking, setRevoking] = useState<string | null>(null);
  const [revokingAll, setRevokingAll] = useState(false);
  const page = useRef<HTMLDivElement>(null);

  // Focus that was on a control that went away moves to the next sign-out or retry button.
  const focusInside = useRef(false);
  useEffect(() => {
    const root = page.current;
    if (!root) return;
    const onIn = () => (focusInside.current = true);
    const onOut = (event: FocusEvent) => (focusInside.current = event.relatedTarget instanceof Node && root.contains(event.relatedTarget));
    root.addEventListener('focusin', onIn);
    root.addEventListener('focusout', onOut);
    return () => {
      root.removeEventListener('focusin', onIn);
      root.removeEventListener('focusout', onOut);
    };
  }, []);
  useEffect(() => {
    const root = page.current;
    if (!root || !focusInside.current || (document.activeElement && document.activeElement !== document.body)) return;
    const next = root.querySelector<HTMLElement>('.sess-revoke:not(:disabled), .sess-retry');
    (next ?? root).focus();
  }, [rows, loading]);

  if (gone) return <p className="acc-gone">Сессия изменилась. Откройте список устройств заново.</p>;

  const current = rows?.find((row) => row.current) ?? null;
  const others = rows?.filter((row) => !row.current) ?? [];
  const idle = !loading && revoking === null && !revokingAll && !stale;
  const now = clockNow();

  async function revokeOne(row: SessionRow) {
    if (!idle || !rows?.includes(row) || row.current) return;
    setRevoking(row.id);
    const result = await revokeSession(row.id);
    if (!owner()) return;
    setRevoking(null);
    if (!result.ok) {
      setError(accountRefusalText(result.fail));
      return setStale(true);
    }
    setRows((list) => list?.filter((item) => item.id !== row.id) ?? null);
    notice('Выход выполнен на этом устройстве.', 'устройства', 'успех');
  }

  async function revokeAll() {
    if (!idle || (others.length === 0 && !more)) return;
    const sure = await ConfirmDialog({
      title: 'Выйти на остальных устройствах?',
      message: 'Все другие входы закроются сразу — и в приложении, и в браузерах. Это устройство останется.',
      confirmLabel: 'Выйти на остальных',
      danger: true,
    });
    if (!sure || !owner()) return;
    setRevokingAll(true);
    const result = await revokeOtherSessions();
    if (!owner()) return;
    setRevokingAll(false);
    if (!result.ok) {
      setError(accountRefusalText(result.fail));
      return setStale(true);
    }
    setRows((list) => list?.filter((row) => row.current) ?? null);
    setMore(false);
    const { revoked } = result.data;
    notice(revoked === 0 ? 'Других входов не было — закрывать было нечего.' : `Закрыто входов: ${revoked}.`, 'устройства', 'успех');
    load(true);
  }

  const cardText = !rows
    ? error
      ? 'Список устройств не получен. Повторите загрузку.'
      : 'Проверяем активные устройства. Кнопка закроет все входы, кроме этого.'
    : othersText(others.length, more);

  return (
    <div className="acc-page" ref={page} tabIndex={-1}>
      {error && !(loading && rows === null) ? (
        <div className="acc-unknown" role="alert">
          <p>{error}</p>
          {stale ? <p>Обновите список, прежде чем повторять выход.</p> : null}
          <button type="button" className="acc-button sess-retry" disabled={loading} onClick={() => load()}>
            Повторить
          </button>
        </div>
      ) : null}
      <section className="set-section acc-section">
        <h3 className="set-h">Текущее устройство</h3>
        <div className="acc-card">{rows === null && loading ? <div className="sess-skeleton" aria-hidden="true" /> : current ? <Row row={current} now={now} disabled /> : null}</div>
      </section>
      <section className="acc-card danger-zone" aria-label="Выйти на остальных устройствах">
        <h4>Выйти на остальных устройствах</h4>
        <p>{cardText}</p>
        <button type="button" className="acc-button danger" disabled={!idle || (others.length === 0 && !more)} onClick={() => void revokeAll()}>
          Выйти на остальных
        </button>
      </section>
      {rows ? (
        <section className="set-section acc-section" data-поиск="сеансы,входы,выйти на устройстве,телефон,чужой компьютер" data-поиск-когда="вы вошли ещё на каком-то устройстве">
          <h3 className="set-h">Другие устройства</h3>
          <p className="acc-hint">Крестик в строке закрывает вход только на том устройстве.</p>
          <div className="acc-card">
            {others.map((row) => (
              <Row key={row.id} row={row} now={now} disabled={!idle} onRevoke={() => void revokeOne(row)} />
            ))}
            {others.length === 0 && !more ? <p className="acc-hint">Других устройств в списке нет.</p> : null}
          </div>
          {more ? <p className="acc-hint">Показана часть сеансов. Выход на остальных устройствах закроет и не показанные здесь входы.</p> : null}
          <p className="acc-hint">
            Устаревшие устройства могут не отображаться. Выход на остальных устройствах закрывает и старые входы.
            {local ? (
              <>
                {' Если вы не узнаёте устройство, '}
                <button type="button" className="acc-link" data-настройка="Настройки пароля" data-поиск="не узнаю устройство,чужой вход,сменить пароль" onClick={() => openSettings('account')}>
                  перейдите к настройкам пароля
                </button>
              </>
            ) : null}
          </p>
        </section>
      ) : null}
    </div>
  );
}
