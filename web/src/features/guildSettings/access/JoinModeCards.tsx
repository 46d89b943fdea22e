// How people come in: three mode cards, the reasons that keep the public card locked, and in the
// application mode the catalogue switch.
import { radioGroupProps, radioProps } from '../../../kit/rovingFocus';
import type { GuildJoinSettings } from '../../../shared/wire/guildJoin';
import { Section, Switch } from '../../settings';
import { BLOCKER_TEXTS, cardLocked, chooseCard, shownCard, type DiscoveryBlocker, type JoinCard } from './joinDraft';

const CARDS: readonly { card: JoinCard; title: string; desc: string }[] = [
  { card: 'invite', title: 'Только по приглашению', desc: 'К серверу можно сразу присоединиться по действующей ссылке-приглашению.' },
  { card: 'apply', title: 'По заявке', desc: 'Чтобы присоединиться, нужно подать заявку и дождаться одобрения.' },
  { card: 'public', title: 'Публичный', desc: 'Любой может присоединиться без ссылки — через каталог серверов.' },
];
const VALUES = CARDS.map((item) => item.card);

export function JoinModeCards({ settings, blockers, disabled, onChange }: { settings: GuildJoinSettings; blockers: readonly DiscoveryBlocker[]; disabled: boolean; onChange: (next: GuildJoinSettings) => void }) {
  const shown = shownCard(settings);
  const pick = (card: JoinCard) => {
    if (disabled || card === shown || cardLocked(settings, card, blockers)) return;
    onChange(chooseCard(settings, card));
  };
  return (
    <Section title="Как можно присоединиться к серверу?">
      <p className="set-hint">Оставьте сервер закрытым или откройте его, чтобы к нему находили дорогу новые люди.</p>
      <div {...radioGroupProps('Как можно присоединиться к серверу?')} className="acc-cards" data-настройка="Как можно присоединиться к серверу?" data-поиск="по приглашению, по заявке, публичный, каталог">
        {CARDS.map(({ card, title, desc }) => {
          const locked = cardLocked(settings, card, blockers);
          return (
            <button
              key={card}
              type="button"
              {...radioProps({ выбран: card === shown, это: card, значения: VALUES, естьВыбранный: true, заперто: disabled || locked, выбрать: pick })}
              className="acc-card"
              onClick={() => pick(card)}
            >
              <strong>{title}</strong>
              <span>{desc}</span>
            </button>
          );
        })}
      </div>
      {blockers.length > 0 ? (
        <div className="acc-blockers">
          <p>Чтобы сделать сервер публичным:</p>
          <ul>
            {blockers.map((blocker) => (
              <li key={blocker}>{BLOCKER_TEXTS[blocker]}</li>
            ))}
          </ul>
        </div>
      ) : null}
      {settings.mode === 'apply' ? (
        <div data-поиск-когда="выбран вход по заявке">
        <Switch
          label="Показывать в каталоге"
          desc="Сервер можно будет найти через компас в полосе серверов и подать заявку без ссылки."
          on={settings.discoverable}
          disabled={disabled || (!settings.discoverable && blockers.length > 0)}
          onToggle={(discoverable) => onChange({ ...settings, discoverable })}
        />
        </div>
      ) : null}
    </Section>
  );
}
