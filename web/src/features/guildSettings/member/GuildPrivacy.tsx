// Whether strangers from this server may write to the member first: one switch over the account's
// list of closed servers, saved at once.
import { useState } from 'react';
import { Modal } from '../../../kit/Modal';
import { Toggle } from '../../../kit/Toggle';
import { useSession } from '../../../services/session/useSession';
import { SAVE_TEXTS, saveSettings } from '../../../store';
import { текстКодаОтказа } from '../../../services/refusals/refusalTexts';
import './member.css';

const MAX_CLOSED = 200;
const NOT_SAVED = 'Не удалось сохранить — настройка осталась прежней.';

const closedOf = (settings: Record<string, unknown>) => (Array.isArray(settings.dmClosedGuilds) ? (settings.dmClosedGuilds as unknown[]).filter((id): id is string => typeof id === 'string') : []);
const storedSettings = () => (useSession.getState().user?.settings ?? {}) as Record<string, unknown>;

export function GuildPrivacy({ guildId, guildName, onClose }: { guildId: string; guildName: string; onClose: () => void }) {
  const settings = useSession((state) => (state.user?.settings ?? {}) as Record<string, unknown>);
  const closed = closedOf(settings);
  const onlyFriends = settings.dmFrom === 'friends';
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const on = closed.includes(guildId);

  const toggle = async (next: boolean) => {
    if (busy) return;
    const list = next ? [...closed.filter((id) => id !== guildId), guildId].slice(-MAX_CLOSED) : closed.filter((id) => id !== guildId);
    setBusy(true);
    setFailure(null);
    const outcome = await saveSettings({ dmClosedGuilds: list }, { сразу: true });
    setBusy(false);
    if (!outcome.ok) setFailure(outcome.settingsIssue ? SAVE_TEXTS[outcome.settingsIssue] : (текстКодаОтказа(outcome.отказ) ?? NOT_SAVED));
    // The answer carries the stored list; one that does not show the choice did not save it.
    else if (closedOf(storedSettings()).includes(guildId) !== next) setFailure(NOT_SAVED);
  };

  return (
    <Modal title={`Приватность · ${guildName}`} onClose={onClose}>
      <div className="privacy">
        <Toggle
          label="Закрыть письма от участников этого сервера"
          desc={onlyFriends ? 'Сейчас это ничего не меняет: в общих настройках вы уже разрешили письма только друзьям.' : `Незнакомые люди с сервера «${guildName}» не смогут написать вам первыми и позвонить. Друзей и уже открытые переписки это не касается.`}
          on={on}
          busy={busy}
          onToggle={(next) => void toggle(next)}
        />
        {failure ? (
          <p className="gs-alert" role="alert">
            {failure}
          </p>
        ) : null}
        <p className="set-hint">Настройка сервера может только сузить общую, но не расширить: если письма закрыты везде, отдельный сервер их не откроет.</p>
      </div>
    </Modal>
  );
}
