// The dialog in which a person picks the one server tag worn beside their name, or takes it off; a
// choice whose answer did not come stays to be checked, even after the dialog closes.
import { useEffect, useState } from 'react';
import { useStore } from 'zustand';
import { Avatar } from '../../kit/Avatar';
import { Modal } from '../../kit/Modal';
import { ServerTagMark } from '../../kit/ServerTagMark';
import { useServerTagCard } from '../../kit/serverTagCard';
import { запрос } from '../../services/api/apiClient';
import { useSession } from '../../services/session/useSession';
import { publicGuildTagSchema } from '../../shared/wire/guildTag';
import { useUnsavedGuard } from '../settings';
import { createTagChoice, MAX_REVISION, pendingFor, type TagChoice } from './tagChoice';

export interface GuildTagChooserProps {
  target: { account: string; serial: number };
  onClose: () => void;
}

const STATUS_LINES: Partial<Record<string, string>> = {
  changed: 'Сервер обновил тег. Наденьте его заново, если хотите и дальше его носить.',
  unavailable: 'Тег временно недоступен. Сохранённый выбор остаётся на аккаунте.',
  expired: 'Срок восстановления истёк. Для показа потребуется выбрать тег заново.',
};

function Body({ choice, actor }: { choice: TagChoice; actor: string }) {
  const state = useStore(choice);
  const user = useSession((session) => session.user);
  const pending = useServerTagCard((card) => (card.tagPending?.actor === actor ? card.tagPending : null));
  const { selection } = state;
  const recorded = publicGuildTagSchema.safeParse((user as { guildTag?: unknown } | null)?.guildTag);
  const worn = selection ? (selection.status === 'active' && selection.selected ? { guildId: selection.selected.guildId, config: selection.selected.config } : null) : recorded.success ? recorded.data : null;
  const closed = state.busy || pending !== null || !selection || !selection.canWear || selection.revision >= MAX_REVISION;
  return (
    <div className="tag-chooser">
      <p className="set-hint">Один тег рядом с вашим именем — его видят везде, где вы пишете. Выбор сохраняется сразу.</p>
      <div className="tag-chooser-head">
        <Avatar name={user?.name ?? ''} seed={actor} src={user?.avatar ?? null} size={40} />
        <b>{user?.name}</b>
        {worn ? (
          <>
            <ServerTagMark inControl tag={worn} />
            <button type="button" className="gs-button" title={pending ? 'Проверяем тег…' : 'Снять тег'} disabled={state.busy || pending !== null || !selection} onClick={() => void choice.choose(null)}>
              Снять тег {worn.config.text}
            </button>
          </>
        ) : (
          <span className="set-hint">Без тега</span>
        )}
      </div>
      {state.busy ? <p role="status">Сохраняем…</p> : state.loading ? <p role="status">Загружаем теги…</p> : null}
      {selection && STATUS_LINES[selection.status] ? <p className="gs-review">{STATUS_LINES[selection.status]}</p> : null}
      {selection?.status === 'changed' && selection.selected ? (
        <button type="button" className="gs-button" disabled={closed} onClick={() => void choice.choose({ guildId: selection.selected!.guildId, identityVersion: selection.selected!.identityVersion })}>
          Надеть обновлённый тег
        </button>
      ) : null}
      {selection && !selection.canWear ? <p className="gs-review">Смена оформления профиля сейчас ограничена. Надетый тег можно снять.</p> : null}
      {selection && selection.revision >= MAX_REVISION ? <p className="gs-review">Выбрать другой тег сейчас нельзя. Надетый тег можно снять.</p> : null}
      {state.notice ? <p role="status">{state.notice}</p> : null}
      {state.error ? (
        <p className="gs-error" role="alert">
          {state.error}
        </p>
      ) : null}
      {pending && !state.busy ? (
        <div className="gs-alert">
          <p>Окно можно закрыть — запрос не отменится, а при следующем открытии проверим итог.</p>
          <div className="tag-row">
            <button type="button" className="gs-button" onClick={() => void choice.load()}>
              Проверить, что сохранилось
            </button>
            <button type="button" className="gs-button" onClick={() => void choice.resend()}>
              Отправить ещё раз
            </button>
          </div>
        </div>
      ) : null}
      {state.options ? (
        state.options.length === 0 ? (
          <p className="set-hint">На ваших серверах пока нет тегов. Тег появляется, когда администратор сервера его включит, а у сервера есть первый уровень буста.</p>
        ) : (
          <ul className="tag-chooser-list" role="listbox" aria-label="Теги ваших серверов">
            {state.options.map((option) => {
              const chosen = selection?.status === 'active' && selection.choice?.guildId === option.guildId && selection.choice.identityVersion === option.identityVersion;
              return (
                <li key={option.guildId} role="option" aria-selected={chosen} aria-disabled={closed || undefined} tabIndex={0} className="tag-chooser-option" onClick={() => !closed && void choice.choose({ guildId: option.guildId, identityVersion: option.identityVersion })} onKeyDown={(event) => (event.key === 'Enter' || event.key === ' ') && !closed && void choice.choose({ guildId: option.guildId, identityVersion: option.identityVersion })}>
                  <Avatar name={option.name} seed={option.guildId} src={option.icon} size={32} />
                  <span className="tag-chooser-name">{option.name}</span>
                  <ServerTagMark inControl tag={{ guildId: option.guildId, config: option.config }} />
                </li>
              );
            })}
          </ul>
        )
      ) : null}
      {state.next ? (
        <button type="button" className="gs-button" onClick={() => void choice.more()}>
          Показать ещё
        </button>
      ) : null}
    </div>
  );
}

export function GuildTagChooser({ target, onClose }: GuildTagChooserProps) {
  const [choice] = useState(() => createTagChoice(target.account, запрос));
  const busy = useStore(choice, (state) => state.busy);
  const pending = useServerTagCard((card) => card.tagPending?.actor === target.account);
  const guard = useUnsavedGuard(busy || pending);
  useEffect(() => {
    void choice.load();
    return choice.retire;
  }, [choice]);
  const footer = (
    <button type="button" className="gs-button" onClick={onClose}>
      {pendingFor(target.account) ? 'Отложить проверку' : 'Готово'}
    </button>
  );
  return (
    <Modal title="Тег сервера" onClose={onClose} footer={footer} можноЗакрыть={() => !busy} дрожь={guard.тревога}>
      <Body choice={choice} actor={target.account} />
    </Modal>
  );
}
