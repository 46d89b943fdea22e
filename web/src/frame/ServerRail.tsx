// The rail of servers at the far left: home, then the user's servers in their order.
import { ChatsTeardrop, Plus } from '@phosphor-icons/react';
import { initials, seededColour } from '../kit/avatarLook';
import * as store from '../store';

export function ServerRail() {
  const guilds = store.useApp((state) => state.guilds);
  const order = store.useApp((state) => state.guildOrder);
  const view = store.useApp((state) => state.view);
  const current = store.useApp((state) => state.currentGuildId);
  const sorted = [...guilds].sort((a, b) => {
    const ai = order.indexOf(a.id);
    const bi = order.indexOf(b.id);
    return (ai < 0 ? Infinity : ai) - (bi < 0 ? Infinity : bi);
  });
  const home = view === 'home' || view === 'dm';
  return (
    <nav className="server-rail" aria-label="Серверы">
      <button type="button" className="rail-item home" aria-label="Личные сообщения" aria-current={home ? 'page' : undefined} data-tip="Личные сообщения" data-tip-side="right" data-tip-variant="rail" onClick={() => store.goHome()}>
        <ChatsTeardrop size={26} weight="fill" />
      </button>
      <span className="rail-separator" aria-hidden="true" />
      {sorted.map((guild) => {
        const active = view === 'guild' && current === guild.id;
        return (
          <button
            key={guild.id}
            type="button"
            className="rail-item"
            aria-label={guild.name}
            aria-current={active ? 'page' : undefined}
            data-tip={guild.name}
            data-tip-side="right"
            data-tip-variant="rail"
            style={guild.icon ? undefined : { background: seededColour(guild.id) }}
            onClick={() => void store.selectGuild(guild.id)}
          >
            {guild.icon ? <img src={guild.icon} alt="" /> : <span aria-hidden="true">{initials(guild.name)}</span>}
          </button>
        );
      })}
      <button type="button" className="rail-item add" aria-label="Создать сервер" data-tip="Создать сервер" data-tip-side="right" data-tip-variant="rail" data-предзагрузка="создание-сервера">
        <Plus size={22} weight="bold" />
      </button>
    </nav>
  );
}
