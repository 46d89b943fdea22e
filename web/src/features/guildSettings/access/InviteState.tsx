// Whether entry by invites is open or paused, read from the store's current server, with the way to
// the invites page.
import { invitePauseView } from '../../../shared/invitePauseView';
import { useApp } from '../../../store';
import { Section } from '../../settings';

export function InviteState({ guildId, onOpenInvites }: { guildId: string; onOpenInvites: () => void }) {
  const guild = useApp((state) => (state.guild?.id === guildId ? state.guild : null));
  const view = guild ? invitePauseView(guild) : null;
  const [title, text] = !view
    ? ['Состояние входа недоступно', 'Дождитесь загрузки сервера.']
    : view.paused
      ? ['Приглашения приостановлены', 'Ссылки сохранены. Возобновить вход можно в разделе приглашений.']
      : ['Вход по приглашениям открыт', 'Люди могут пользоваться действующими ссылками. Пауза не удаляет приглашения и не исключает участников.'];
  return (
    <Section title="Приглашения">
      <div className={`set-card acc-invites${view?.paused ? ' paused' : ''}`} data-настройка="Вход по приглашениям" data-поиск="пауза приглашений">
        <strong>{title}</strong>
        <p className="set-hint">{text}</p>
        {view?.description ? <p className="set-hint">{view.description}</p> : null}
        <div>
          <button type="button" className="gs-button" onClick={onOpenInvites}>
            Управлять приглашениями
          </button>
        </div>
      </div>
    </Section>
  );
}
