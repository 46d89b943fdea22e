// Which profile the editor edits: the account's, or the person's own look on one of their servers.
import { CaretDown } from '@phosphor-icons/react';
import { useRef, useState, type KeyboardEvent } from 'react';
import { useApp } from '../../../store';

export function ProfileSwitcher({ guildId, onPick }: { guildId: string | null; onPick(guildId: string | null): void }) {
  const guilds = useApp((state) => state.guilds);
  const [open, setOpen] = useState(false);
  const menu = useRef<HTMLDivElement>(null);
  const label = guildId === null ? 'Основной профиль' : (guilds.find((guild) => guild.id === guildId)?.name ?? 'Основной профиль');
  const pick = (id: string | null) => {
    setOpen(false);
    onPick(id);
  };
  const move = (event: KeyboardEvent) => {
    const items = [...(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
    const at = items.indexOf(document.activeElement as HTMLElement);
    const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: items.length - 1 }[event.key];
    if (to === undefined) return;
    event.preventDefault();
    items[(to + items.length) % items.length]?.focus();
  };
  return (
    <div className="pe-switcher">
      <button type="button" className="button" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)} data-предзагрузка="редактор-профиля">
        {label} <CaretDown size={12} aria-hidden />
      </button>
      {open ? (
        <div ref={menu} role="menu" aria-label="Выбор профиля" className="pe-switcher-menu" onKeyDown={move}>
          <button type="button" role="menuitem" onClick={() => pick(null)}>Основной профиль</button>
          <hr />
          <div role="group" aria-label="Профили серверов">
            <span className="pe-muted">Профили серверов</span>
            {guilds.length === 0 ? <span className="pe-muted">Вы пока не состоите ни на одном сервере.</span> : null}
            {guilds.map((guild) => (
              <button key={guild.id} type="button" role="menuitem" onClick={() => pick(guild.id)}>{guild.name}</button>
            ))}
          </div>
        </div>
      ) : null}
    </div>
  );
}
