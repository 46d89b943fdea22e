// The server's channels in their plain form: categories and their text and voice channels.
import { CaretDown, Hash, SpeakerHigh } from '@phosphor-icons/react';
import * as store from '../store';

export default function ChannelList() {
  const guild = store.useApp((state) => state.guild);
  const current = store.useApp((state) => state.currentChannelId);
  const unread = store.useApp((state) => state.unread);
  if (!guild) return null;
  const groups = [{ id: null as string | null, name: '' }, ...[...guild.categories].sort((a, b) => a.position - b.position)];
  return (
    <nav className="channel-list" aria-label={`Каналы сервера ${guild.name}`}>
      <header className="sidebar-head">
        <h2>{guild.name}</h2>
        <CaretDown size={16} aria-hidden="true" />
      </header>
      <div className="channel-scroll">
        {groups.map((group) => {
          const channels = guild.channels.filter((channel) => (channel.categoryId ?? null) === group.id).sort((a, b) => a.position - b.position);
          if (channels.length === 0) return null;
          return (
            <section key={group.id ?? 'none'} className="channel-group">
              {group.name ? <h3 className="channel-group-name">{group.name}</h3> : null}
              {channels.map((channel) => (
                <button
                  key={channel.id}
                  type="button"
                  className="channel-row"
                  aria-current={channel.id === current ? 'page' : undefined}
                  data-unread={(unread[channel.id] ?? 0) > 0 ? '' : undefined}
                  onClick={() => (channel.type === 'voice' ? store.показатьЧатГолосового(channel.id) : store.selectChannel(channel.id))}
                >
                  {channel.type === 'voice' ? <SpeakerHigh size={18} aria-hidden="true" /> : <Hash size={18} aria-hidden="true" />}
                  <span>{channel.name}</span>
                </button>
              ))}
            </section>
          );
        })}
      </div>
    </nav>
  );
}
