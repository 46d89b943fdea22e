// A copy of the store's state that names every field. Spreading an object of this many fields costs
// the engine a generic per-field copy, and a literal with fields added after it turns into a slow
// dictionary object; a constructor that sets every field gives one allocation of a fixed layout
// (about a microsecond, paid by every store update).
import type { AppState } from './appState';

// Its test holds it to the state's fields: none missing, none extra.
const StateCopy = function (this: AppState, s: AppState) {
  // view
  this.view = s.view; this.currentGuildId = s.currentGuildId; this.currentChannelId = s.currentChannelId;
  this.currentDmId = s.currentDmId; this.удержанаВРейке = s.удержанаВРейке; this.jumpTo = s.jumpTo;
  this.profile = s.profile; this.profileOpener = s.profileOpener; this.profileAnchor = s.profileAnchor;
  this.profileTab = s.profileTab; this.profileTabSeq = s.profileTabSeq; this.roleView = s.roleView;
  this.settingsSection = s.settingsSection; this.settingsList = s.settingsList;
  this.settingsNonce = s.settingsNonce; this.profileEditorOpen = s.profileEditorOpen;
  this.profileEditorNonce = s.profileEditorNonce; this.каталогОткрыт = s.каталогОткрыт;
  this.quickSwitcherNonce = s.quickSwitcherNonce; this.boostsNonce = s.boostsNonce;
  this.boostsOpening = s.boostsOpening; this.subscriptionNonce = s.subscriptionNonce;
  this.subscriptionOpening = s.subscriptionOpening; this.newDmFor = s.newDmFor;
  this.groupSettingsFor = s.groupSettingsFor; this.groupInviteFor = s.groupInviteFor; this.toasts = s.toasts;
  this.notices = s.notices; this.supportUnread = s.supportUnread; this.supportVersion = s.supportVersion;
  this.adminAttention = s.adminAttention; this.adminAttentionFailed = s.adminAttentionFailed; this.тронутоОбращение = s.тронутоОбращение;
  this.знакомство = s.знакомство; this.дверьСервера = s.дверьСервера; this.заявкаНаВход = s.заявкаНаВход;
  this.callOverlayNonce = s.callOverlayNonce; this.просьбаНакладке = s.просьбаНакладке;
  // guilds
  this.guild = s.guild; this.guildLoading = s.guildLoading; this.guilds = s.guilds;
  this.guildOrder = s.guildOrder; this.channelGuild = s.channelGuild; this.voiceNames = s.voiceNames;
  this.collapsed = s.collapsed; this.timeouts = s.timeouts; this.voiceRestrictions = s.voiceRestrictions;
  this.набеги = s.набеги; this.myRoleIds = s.myRoleIds; this.myRolesByGuild = s.myRolesByGuild;
  this.settingsGuilds = s.settingsGuilds; this.membersLoading = s.membersLoading;
  this.membersFailed = s.membersFailed; this.membersOffset = s.membersOffset;
  this.membersCursor = s.membersCursor; this.membersDone = s.membersDone; this.каналыЧужие = s.каналыЧужие;
  this.officialGuild = s.officialGuild; this.ссылкиОбновлены = s.ссылкиОбновлены;
  this.баныОбновлены = s.баныОбновлены; this.заявкиОбновлены = s.заявкиОбновлены;
  this.входОбновлён = s.входОбновлён; this.прихожие = s.прихожие; this.возрастПринят = s.возрастПринят;
  this.возрастВезде = s.возрастВезде;
  // chat
  this.messages = s.messages; this.оторвано = s.оторвано; this.обрезкиЛенты = s.обрезкиЛенты;
  this.подписаноВ = s.подписаноВ; this.лентаВПути = s.лентаВПути; this.историяНеПришла = s.историяНеПришла;
  this.читаетИсторию = s.читаетИсторию; this.deletedMessageIds = s.deletedMessageIds; this.typing = s.typing;
  this.pins = s.pins; this.readMarks = s.readMarks; this.unread = s.unread; this.mentioned = s.mentioned;
  this.lastRead = s.lastRead; this.mutes = s.mutes; this.muteLevels = s.muteLevels; this.drafts = s.drafts;
  this.staged = s.staged; this.uploading = s.uploading; this.едущие = s.едущие;
  this.очередьВсего = s.очередьВсего; this.очередьДоехало = s.очередьДоехало;
  this.ошибкиЗагрузки = s.ошибкиЗагрузки; this.показыВложений = s.показыВложений;
  this.снятыеКаналы = s.снятыеКаналы; this.slowUntil = s.slowUntil; this.ephemeral = s.ephemeral;
  // threads
  this.threads = s.threads; this.myThreads = s.myThreads; this.threadUnread = s.threadUnread;
  this.threadMentioned = s.threadMentioned; this.веткаСправа = s.веткаСправа;
  this.threadParentId = s.threadParentId; this.threadError = s.threadError;
  this.threadsByParent = s.threadsByParent; this.threadMembers = s.threadMembers;
  this.threadBrowser = s.threadBrowser; this.threadCreate = s.threadCreate;
  // people
  this.dms = s.dms; this.dmOrder = s.dmOrder; this.dmPins = s.dmPins; this.friends = s.friends;
  this.incoming = s.incoming; this.outgoing = s.outgoing; this.incomingTotal = s.incomingTotal;
  this.incomingTotalT = s.incomingTotalT; this.friendsLoaded = s.friendsLoaded;
  this.friendsFailed = s.friendsFailed; this.blocksLoaded = s.blocksLoaded; this.blocksFailed = s.blocksFailed;
  this.blocksLoading = s.blocksLoading; this.friendNicknames = s.friendNicknames; this.blocked = s.blocked;
  this.ignored = s.ignored; this.presence = s.presence; this.activity = s.activity; this.контакты = s.контакты;
  this.активныеРазрешили = s.активныеРазрешили; this.incomingSeenActor = s.incomingSeenActor;
  this.incomingSeenThrough = s.incomingSeenThrough; this.incomingLegacySeen = s.incomingLegacySeen;
  // calls
  this.voiceStates = s.voiceStates; this.voiceStateCuts = s.voiceStateCuts;
  this.voiceProjectionRealm = s.voiceProjectionRealm; this.voiceRosterVersion = s.voiceRosterVersion;
  this.liveMediaVersion = s.liveMediaVersion; this.voiceStarts = s.voiceStarts;
  this.incomingCall = s.incomingCall; this.звоним = s.звоним; this.voiceInvite = s.voiceInvite;
  this.причинаКонцаЗвонка = s.причинаКонцаЗвонка; this.чатГолосового = s.чатГолосового;
  this.voiceChatShownNonce = s.voiceChatShownNonce; this.чатГолосовогоНаЭкране = s.чатГолосовогоНаЭкране;
  // expressions
  this.emoji = s.emoji; this.emojiMax = s.emojiMax;
  // session
  this.wsUp = s.wsUp; this.everConnected = s.everConnected; this.wsPing = s.wsPing;
} as unknown as new (s: AppState) => AppState;
// Its objects are plain ones (their prototype is Object's), as a literal state is.
StateCopy.prototype = Object.prototype;

/** A new state object with every field of `s`. */
export const copyAppState = (s: AppState): AppState => new StateCopy(s);
