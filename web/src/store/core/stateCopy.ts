// A copy of the store's state that names every field. Spreading an object of this many fields costs
// the engine a generic per-field copy (several microseconds, paid by every store update); a literal
// of known shape is one allocation of a fixed layout. A literal of more than 128 fields is built
// field by field at run time, so the last slices are set after it.
import type { AppState } from './useApp';

/** A new state object with every field of `s`. */
export function copyAppState(s: AppState): AppState {
  // Its test holds it to the state's fields: none missing, none extra.
  const copy: Partial<AppState> = {
    // view
    view: s.view, currentGuildId: s.currentGuildId, currentChannelId: s.currentChannelId, currentDmId: s.currentDmId,
    удержанаВРейке: s.удержанаВРейке, jumpTo: s.jumpTo, profile: s.profile, profileOpener: s.profileOpener, profileAnchor: s.profileAnchor,
    profileTab: s.profileTab, profileTabSeq: s.profileTabSeq, roleView: s.roleView, settingsSection: s.settingsSection, settingsList: s.settingsList,
    settingsNonce: s.settingsNonce, profileEditorOpen: s.profileEditorOpen, profileEditorNonce: s.profileEditorNonce, каталогОткрыт: s.каталогОткрыт,
    quickSwitcherNonce: s.quickSwitcherNonce, boostsNonce: s.boostsNonce, boostsOpening: s.boostsOpening, subscriptionNonce: s.subscriptionNonce,
    subscriptionOpening: s.subscriptionOpening, newDmFor: s.newDmFor, groupSettingsFor: s.groupSettingsFor, groupInviteFor: s.groupInviteFor,
    toasts: s.toasts, notices: s.notices, supportUnread: s.supportUnread, supportVersion: s.supportVersion, adminAttention: s.adminAttention,
    adminAttentionFailed: s.adminAttentionFailed, знакомство: s.знакомство, дверьСервера: s.дверьСервера, заявкаНаВход: s.заявкаНаВход,
    callOverlayNonce: s.callOverlayNonce, просьбаНакладке: s.просьбаНакладке,
    // guilds
    guild: s.guild, guildLoading: s.guildLoading, guilds: s.guilds, guildOrder: s.guildOrder, channelGuild: s.channelGuild, voiceNames: s.voiceNames,
    collapsed: s.collapsed, timeouts: s.timeouts, voiceRestrictions: s.voiceRestrictions, набеги: s.набеги, myRoleIds: s.myRoleIds,
    myRolesByGuild: s.myRolesByGuild, settingsGuilds: s.settingsGuilds, membersLoading: s.membersLoading, membersFailed: s.membersFailed,
    membersOffset: s.membersOffset, membersCursor: s.membersCursor, membersDone: s.membersDone, каналыЧужие: s.каналыЧужие,
    officialGuild: s.officialGuild, ссылкиОбновлены: s.ссылкиОбновлены, баныОбновлены: s.баныОбновлены, заявкиОбновлены: s.заявкиОбновлены,
    входОбновлён: s.входОбновлён, прихожие: s.прихожие, возрастПринят: s.возрастПринят, возрастВезде: s.возрастВезде,
    // chat
    messages: s.messages, оторвано: s.оторвано, обрезкиЛенты: s.обрезкиЛенты, подписаноВ: s.подписаноВ, лентаВПути: s.лентаВПути,
    историяНеПришла: s.историяНеПришла, читаетИсторию: s.читаетИсторию, deletedMessageIds: s.deletedMessageIds, typing: s.typing, pins: s.pins,
    readMarks: s.readMarks, unread: s.unread, mentioned: s.mentioned, lastRead: s.lastRead, mutes: s.mutes, muteLevels: s.muteLevels,
    drafts: s.drafts, staged: s.staged, uploading: s.uploading, едущие: s.едущие, очередьВсего: s.очередьВсего, очередьДоехало: s.очередьДоехало,
    ошибкиЗагрузки: s.ошибкиЗагрузки, показыВложений: s.показыВложений, снятыеКаналы: s.снятыеКаналы, slowUntil: s.slowUntil, ephemeral: s.ephemeral,
    // threads
    threads: s.threads, myThreads: s.myThreads, threadUnread: s.threadUnread, threadMentioned: s.threadMentioned, веткаСправа: s.веткаСправа,
    threadParentId: s.threadParentId, threadError: s.threadError, threadsByParent: s.threadsByParent, threadMembers: s.threadMembers,
    threadBrowser: s.threadBrowser, threadCreate: s.threadCreate,
    // people
    dms: s.dms, dmOrder: s.dmOrder, dmPins: s.dmPins, friends: s.friends, incoming: s.incoming, outgoing: s.outgoing, incomingTotal: s.incomingTotal,
    incomingTotalT: s.incomingTotalT, friendsLoaded: s.friendsLoaded, friendsFailed: s.friendsFailed, blocksLoaded: s.blocksLoaded, blocksFailed: s.blocksFailed, blocksLoading: s.blocksLoading, friendNicknames: s.friendNicknames, blocked: s.blocked, ignored: s.ignored,
    presence: s.presence, activity: s.activity, контакты: s.контакты, активныеРазрешили: s.активныеРазрешили, incomingSeenActor: s.incomingSeenActor,
    incomingSeenThrough: s.incomingSeenThrough, incomingLegacySeen: s.incomingLegacySeen,
  };
  // calls
  copy.voiceStates = s.voiceStates;
  copy.voiceStateCuts = s.voiceStateCuts;
  copy.voiceProjectionRealm = s.voiceProjectionRealm;
  copy.voiceRosterVersion = s.voiceRosterVersion;
  copy.liveMediaVersion = s.liveMediaVersion;
  copy.voiceStarts = s.voiceStarts;
  copy.incomingCall = s.incomingCall;
  copy.звоним = s.звоним;
  copy.voiceInvite = s.voiceInvite;
  copy.причинаКонцаЗвонка = s.причинаКонцаЗвонка;
  copy.чатГолосового = s.чатГолосового;
  copy.voiceChatShownNonce = s.voiceChatShownNonce;
  copy.чатГолосовогоНаЭкране = s.чатГолосовогоНаЭкране;
  // expressions
  copy.emoji = s.emoji;
  copy.emojiMax = s.emojiMax;
  // session
  copy.wsUp = s.wsUp;
  copy.everConnected = s.everConnected;
  copy.wsPing = s.wsPing;
  return copy as AppState;
}
