// The door of a server the person is not on yet, shown when they follow a link into one of its channels.
import { useState } from 'react';
import { запрос } from '../services/api/apiClient';
import { текстНеЗагрузилось } from '../services/refusals/refusalTexts';
import { join, useApp, закрытьДверьСервера } from '../store';
import { InviteName, JoinButton, membersText } from '../features/site/InvitePieces';

const CODE = /^[A-Za-z0-9]{8}$/;

export function GuildDoorPrompt() {
  const door = useApp((state) => state.дверьСервера);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  if (!door) return null;

  const enter = async () => {
    if (busy) return;
    setBusy(true);
    setFailure(null);
    const outcome = await запрос(`/api/guilds/${encodeURIComponent(door.guildId)}/door`, { method: 'POST' });
    const body = outcome.ok ? ((await outcome.json()) as { code?: unknown } | null) : null;
    const code = typeof body?.code === 'string' && CODE.test(body.code) ? body.code : null;
    if (code !== null) {
      if (await join(code).catch(() => false)) {
        setBusy(false);
        return закрытьДверьСервера();
      }
      setFailure(`${текстНеЗагрузилось(outcome)} Нажмите «Вступить» ещё раз.`);
    } else if (outcome.status === 404 && outcome.отказ?.error === 'closed') {
      setFailure('Вход закрыли — попросите новое приглашение у того, кто дал ссылку.');
    } else if (outcome.status === 429) {
      setFailure(текстНеЗагрузилось(outcome));
    } else {
      setFailure(`${текстНеЗагрузилось(outcome)} Нажмите «Вступить» ещё раз.`);
    }
    setBusy(false);
  };

  return (
    <section className="invite-landing" role="dialog" aria-modal="true" aria-label="Приглашение на сервер">
      <div className="invite-panel">
        <h2>Приглашение на сервер</h2>
        <InviteName icon={door.icon} name={door.name} badge={door.badge} />
        {door.members !== null ? <p className="invite-counts">{membersText(door.members)}</p> : null}
        <p className="invite-note">Канал, на который вы нажали, — на этом сервере. Ваше имя, состояние и игра станут видны его участникам.</p>
        <JoinButton label="Вступить" failure={failure} busy={busy} onEnter={() => void enter()} />
        <button type="button" className="link" onClick={закрытьДверьСервера}>
          Не сейчас
        </button>
      </div>
    </section>
  );
}
