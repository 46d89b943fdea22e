// Mounts the open server's windows that its channel list, head and menus ask for: the invite window,
// a voice room's invite popup, the events window, a category's settings, and the server's
// notification and privacy windows.
import { useEffect } from 'react';
import { можноВРаздел } from '../../shared/settingsSections';
import { hasPerm } from '../../shared/permissionBits';
import { useSession } from '../../services/session/useSession';
import { ownPermissions } from '../../shared/rank';
import * as store from '../../store';
import { joinVoice } from '../channels';
import { CategoryPermsModal, GuildEventsModal, GuildNotifySettings, GuildPrivacy, InviteModal, VoiceInvitePicker } from './chunks';
import { closeCategorySettings, closeGuildNotify, closeGuildPrivacy, closeInvite, closeVoiceInvite, followGuildWindows, openInvite, useGuildWindows } from '../../window/guildWindows';
import { useGuildSettingsOpen } from '../../window/guildSettingsOpen';
import { PanelGuard } from '../../kit/PanelGuard';

export function GuildWindowsHost() {
  const { invite, voiceInvite, category, notify, privacy } = useGuildWindows();
  const events = store.useGuildEvents((state) => state.окно);
  const guild = store.useApp((state) => state.guild);
  const me = useSession((state) => state.user?.steamId64 ?? '');
  useEffect(() => followGuildWindows(), []);
  const mask = guild ? ownPermissions(guild, me) : 0;
  const cat = category ? guild?.categories.find((item) => item.id === category.categoryId) : undefined;
  const eventsHere = events !== null && guild?.id === events.guildId;
  return (
    <>
      {invite !== null && guild?.id === invite ? (
        <PanelGuard название="Приглашение" приЗакрытии={closeInvite}>
          <InviteModal
            guildId={invite}
            изменитьСсылку={можноВРаздел(mask, 'invites') ? () => (closeInvite(), useGuildSettingsOpen.setState({ guildId: invite, section: 'invites' })) : undefined}
            onClose={closeInvite}
          />
        </PanelGuard>
      ) : null}
      {voiceInvite ? (
        <PanelGuard название="Приглашение в голосовой" тесно приЗакрытии={closeVoiceInvite}>
          <VoiceInvitePicker
            {...voiceInvite}
            onClose={closeVoiceInvite}
            onInviteToServer={guild && hasPerm(mask, 'CREATE_INVITE') ? () => (closeVoiceInvite(), openInvite(guild.id)) : undefined}
          />
        </PanelGuard>
      ) : null}
      {eventsHere ? (
        <PanelGuard key={`${events.guildId}:${events.раз}`} название="Мероприятия" ждём="Открываем мероприятия…" приЗакрытии={store.закрытьСобытия}>
          <GuildEventsModal
            guildId={events.guildId}
            что={events.что}
            onClose={store.закрытьСобытия}
            войтиВГолос={(channelId) => {
              const room = guild?.channels.find((channel) => channel.id === channelId && channel.type === 'voice');
              if (room) joinVoice(room);
            }}
            открытьРоли={можноВРаздел(mask, 'roles') ? () => useGuildSettingsOpen.setState({ guildId: events.guildId, section: 'roles' }) : undefined}
          />
        </PanelGuard>
      ) : null}
      {notify !== null && guild?.id === notify ? (
        <PanelGuard название={`Уведомления · ${guild.name}`} ждём="Открываем уведомления…" приЗакрытии={closeGuildNotify}>
          <GuildNotifySettings guildId={notify} channels={guild.channels} categories={guild.categories} onClose={closeGuildNotify} />
        </PanelGuard>
      ) : null}
      {privacy !== null && guild?.id === privacy ? (
        <PanelGuard название={`Приватность · ${guild.name}`} ждём="Открываем приватность…" приЗакрытии={closeGuildPrivacy}>
          <GuildPrivacy guildId={privacy} guildName={guild.name} onClose={closeGuildPrivacy} />
        </PanelGuard>
      ) : null}
      {category && cat ? (
        <PanelGuard название="Настройки раздела" ждём="Открываем настройки раздела…" приЗакрытии={closeCategorySettings}>
          <CategoryPermsModal cat={cat} initialTab={category.tab} onClose={closeCategorySettings} />
        </PanelGuard>
      ) : null}
    </>
  );
}
