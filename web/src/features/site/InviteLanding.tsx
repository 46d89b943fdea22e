// The card of an invite link: for a guest as its own page, for a signed-in person over the frame.
import { useEffect, useState } from 'react';
import { invitePath, rememberInvite, type InviteKind } from '../../services/session/pendingInvite';
import { captureSessionOwner } from '../../services/session/useSession';
import { join, joinGroup, useApp, открытьЗаявкуНаВход } from '../../store';
import { loadInvite, type InviteCard, type InviteLoad } from './inviteLoad';
import { InviteName, JoinButton, membersText } from './InvitePieces';

function Intro({ card, kind }: { card: InviteCard; kind: InviteKind }) {
  if (card.member) return <p className="invite-intro">С возвращением в</p>;
  if (card.inviter && kind === 'сервер') {
    return (
      <p className="invite-intro">
        {card.inviter.avatar ? <img className="invite-inviter" src={card.inviter.avatar} alt="" width={20} height={20} /> : null}
        {card.inviter.name} приглашает вас на сервер
      </p>
    );
  }
  return <p className="invite-intro">{kind === 'сервер' ? 'Вас пригласили на сервер' : 'Вас пригласили в группу'}</p>;
}

function GuestActions({ card, code, kind }: { card: InviteCard; code: string; kind: InviteKind }) {
  if (kind === 'группа' && card.full) return <p className="invite-note">Группа заполнена. Сейчас присоединиться нельзя.</p>;
  const target = invitePath({ код: code, вид: kind });
  return (
    <>
      <a className="primary" href={`/login?continue=${encodeURIComponent(target)}`} onClick={() => rememberInvite({ код: code, вид: kind }, 'вступить')}>
        Войти, чтобы присоединиться
      </a>
      <p className="invite-note">Если подтвердите почту на другом устройстве или в другом браузере, после входа откройте эту же ссылку-приглашение ещё раз.</p>
    </>
  );
}

function MemberActions({ card, code, kind, onClose }: { card: InviteCard; code: string; kind: InviteKind; onClose: () => void }) {
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  if (card.member) {
    return (
      <button type="button" className="primary" onClick={onClose}>
        Открыть
      </button>
    );
  }
  if (card.full) {
    return (
      <button type="button" className="primary" disabled>
        Группа заполнена
      </button>
    );
  }
  if (kind === 'сервер' && card.byApplication && card.id !== code) {
    return (
      <button
        type="button"
        className="primary"
        onClick={() => {
          открытьЗаявкуНаВход({ guildId: card.id, code });
          onClose();
        }}
      >
        Подать заявку
      </button>
    );
  }
  const enter = async () => {
    if (busy) return;
    setBusy(true);
    setFailure(null);
    try {
      const joined = kind === 'сервер' ? await join(code) : await joinGroup(code);
      // A server that takes people by application opened its form instead.
      if (joined || useApp.getState().заявкаНаВход?.code === code) return onClose();
      setFailure('Не получилось присоединиться. Проверьте уведомление об отказе и повторите, когда будете готовы.');
    } catch {
      setFailure('Не получилось присоединиться. Попробуйте ещё раз.');
    }
    setBusy(false);
  };
  return <JoinButton label="Присоединиться" failure={failure} busy={busy} onEnter={() => void enter()} />;
}

export function InviteLanding(props: { code: string; kind: InviteKind; guest: boolean; onClose: () => void }) {
  const { code, kind, guest, onClose } = props;
  const [attempt, setAttempt] = useState(0);
  // An answer shows only for the invite and attempt it was loaded for; a newer one shows the wait.
  const request = `${kind}/${code}/${guest ? 'guest' : 'member'}/${attempt}`;
  const [answer, setAnswer] = useState<{ request: string; load: InviteLoad } | null>(null);
  const load = answer?.request === request ? answer.load : null;

  useEffect(() => {
    let alive = true;
    const owner = guest ? () => true : captureSessionOwner();
    void loadInvite(code, kind, guest, owner).then((result) => alive && setAnswer({ request, load: result }));
    return () => {
      alive = false;
    };
  }, [code, kind, guest, request]);

  const title = kind === 'сервер' ? 'Приглашение на сервер' : 'Приглашение в группу';
  let body;
  if (load === null) {
    body = <p role="status">Проверяем приглашение…</p>;
  } else if ('failure' in load) {
    body = (
      <div role="alert">
        <h3>{load.retryable ? 'Не удалось открыть приглашение' : 'Приглашение недействительно'}</h3>
        <p>{load.failure}</p>
        {load.retryable ? (
          <button type="button" onClick={() => setAttempt((n) => n + 1)}>
            Повторить
          </button>
        ) : null}
      </div>
    );
  } else {
    const { card } = load;
    body = (
      <div className="invite-card" data-invite-id={card.id}>
        {card.splash ? <img className="invite-splash" src={card.splash} alt="" /> : null}
        <Intro card={card} kind={kind} />
        <InviteName icon={card.icon} name={card.name} badge={card.badge} />
        <p className="invite-counts">
          {card.online !== null ? <span>{card.online} в сети</span> : null}
          <span>{membersText(card.members)}</span>
        </p>
        {guest ? <GuestActions card={card} code={code} kind={kind} /> : <MemberActions card={card} code={code} kind={kind} onClose={onClose} />}
      </div>
    );
  }
  return (
    <section className={guest ? 'invite-landing guest' : 'invite-landing'} role={guest ? undefined : 'dialog'} aria-modal={guest ? undefined : true} aria-label={title}>
      <div className="invite-panel">
        <h2>{title}</h2>
        {body}
        <button type="button" className="link" onClick={onClose}>
          Не сейчас
        </button>
      </div>
    </section>
  );
}
