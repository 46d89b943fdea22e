// The stores' public face for the frame and the chat.
export { useApp, type AppState } from './core/useApp';
export { init, teardown } from './session/lifecycle';
export { onEvent } from './session/frames';
export { send, retrySend, forwardMessage, editMessage, deleteMessage, deleteMessagesBulk, votePoll, closePoll, ключСтроки } from './chat/outbox';
export { подтянутьЛенту, loadOlderMessages } from './chat/history';
export { selectChannel } from './chat/channelSelection';
export { selectDm } from './view/navigation';
export { markRead } from './chat/readState';
export { sendTyping, typingText } from './chat/typing';
export { isMuted } from './chat/notifyLevels';
export { видимаяЛента } from './chat/visibleFeed';
export { toggleReaction } from './chat/reactions';
export { loadMoreMembers, resolveMembers } from './guilds/memberPaging';
export { loadEmoji } from './expressions/guildEmoji';
export { узнатьКанал } from './guilds/channelCards';
export { openThread } from './threads/threads';
export { closeThread } from './threads/threadPanel';
export { showToast, dismissToast } from './view/toasts';
export { openToast, seedNotices, closeNotice } from './view/notices';
export { объяснитьОтказ } from './view/refusalToast';
export { goHome, goGuild, goAdmin, goSupport, openSubscription, openBoosts, requestJump, clearJump } from './view/navigation';
export { navigationGuard } from './view/navigationGuard';
export { whenNavigating, closePopovers } from './view/popovers';
export { openProfile, closeProfile, closeProfileOpening, openRoleMembers, closeRoleMembers, openSettings, closeSettings, openProfileEditor, closeProfileEditor, openNewDm, closeNewDm, openGroupSettings, closeGroupSettings, openGroupInvite, closeGroupInvite, открытьКаталог, открытьПереход, правилаПриняты } from './view/panels';
export { setDraft, setStaged, dismissEphemeral, armSlowmode, orderGuilds, orderDms, sortDmsPinnedFirst } from './chat/drafts';
export { sortDmsByActivity } from './people/social';
export { ownPrivacyAction, newRequest, latestRequest } from './core/ownedOperations';
export { loadBootstrap, стартЦеликом, ждатьСтарт, CAT_COLLAPSED_PREFIX, HIDE_MUTED_PREFIX } from './session/bootstrap';
export { flushLocalWrites, закрытьЗаписиВкладки } from './core/localWrites';
export { listenToUserNotes } from './people/userNotes';
export { useGuildEvents } from './guilds/guildEvents';
export { gatewayStatus, subscribeGatewayStatus, retryGatewayNow } from '../gateway/gatewayStatus';
export * as journal from './chat/botJournal';
export { save as saveSettings } from './session/settingsSync';
export { loadGuilds, selectGuild, moveChannel, moveChannelSoon, createChannel, removeChannel, pinMessage } from './guilds/guildActions';
export { loadDms, openDm, openDmWithIdentity, ensureDm, toggleDmPin, addFriend, respondFriend, blockUser, dmSyncFrameCount } from './people/social';
export { acceptIncoming, dismissIncoming, позвонитьЕщё, enterVoiceInvite } from './calls/calls';
export { подключитьМедиа, type ГолосКомнат, type ВходВЗвонок, type Звуки, type Уведомления, type ПриёмПанели, type КонецЗвонка, type Зрители } from './calls/mediaLink';
export { join, joinGroup, enterGroupInvite } from './guilds/joining';
export { inviteByLink, sendInviteLink, sendDirect, inviteRefusalText } from './guilds/inviteLinks';
export { markIncomingViewed, числоНовыхВходящих } from './people/incomingSeen';
export { показатьДверьСервера, закрытьДверьСервера, открытьЗаявкуНаВход, закрытьЗаявкуНаВход, открытьЗнакомство, закрытьЗнакомство, openCallOverlay, type ServerDoor } from './view/openings';
export { открытьПрихожую, закрытьПрихожую, прихожаяЗапрещена, прихожаяОткрытогоСервера, причинаПрихожейИз } from './guilds/lobbies';
export { закрытВозрастом, задатьВозрастВезде } from './guilds/ageGate';
export { принятьВозраст, уйтиОтВозрастного } from './guilds/ageGateChoices';
export { uploadImage, uploadFile, вернутьЗагрузку, текстОтказаЗагрузки } from './chat/uploads';
export { поставитьСЗагрузкой, плиткаПошла, плиткаДоехала, повторитьПлитки, отправитьБезУпавших, снятьСтрокуСЗагрузкой } from './chat/uploadRows';
export {
  владелецПлитки,
  запомнитьФайлПлитки,
  забытьФайлПлитки,
  зарегистрироватьОтменуЗагрузки,
  забытьОтменуЗагрузки,
  отменитьЗагрузкуПлитки,
  плиткаСнята,
  забытьСнятуюПлитку,
  повторяемаяОшибка,
} from './chat/uploadRows';
export { readShellCache, writeShellCache } from './guilds/shellCache';
export { renameCategory, removeCategory, reorderCategory, reorderCategorySoon, deleteGuild, transferGuild, updateGuildMeta, updateInvitePause, createGuildRole, updateGuildRole, переставитьРоли, deleteGuildRole, setMemberCustomRole, setMemberNickname, unbanMember, timeoutMember, kickMember, kickFromVoice, moveToVoice, setVoiceRestriction } from './guilds/memberActions';
export { createGuild, addMemberToGuild, cloneChannel, updateChannel, снятьНабег, причинаНабега, ПРАВИЛО_НАБЕГА, состояниеНабега } from './guilds/guildSetup';
export { ЗАКРЕПОВ_ПРЕДЕЛ, setPinIds, loadPinIds, loadPins } from './chat/pins';
export { createGroup, updateDm, leaveGroup, deleteGroup, transferGroup, addToGroup, removeFromGroup, removeFriend, setFriendNickname, loadBlocks, loadIgnores, unblockUser, ignoreUser, unignoreUser } from './people/groupActions';
export { одноДействие } from './core/singleAction';
export { reorderDm, reorderGuild, toggleCollapsed } from './guilds/listOrders';
export { loadFriends, ensureFriends, loadMoreIncoming, числоВходящих, loadAdminAttention, loadSupportUnread } from './people/friendLists';
export { createInvite, проверитьКогоНельзя, joinOfficial, inviteToVoice, dismissVoiceInvite } from './guilds/invitations';
export { useMemberLooks } from './guilds/memberLooks';
export { loadMutes, setMuteFor, unmute, _dropMute } from './chat/mutes';
export { рамки, стилиИмён, стильИмени } from './people/lookCaches';
export { useStickerLibraries } from './expressions/stickerLibraries';
export { создатьСтикер, изменитьСтикер, удалитьСтикер, включитьСтикеры, загрузитьКартинкуСтикера } from './expressions/stickerChanges';
export { недавниеСтикеры, запомнитьНедавний, стикерПодходит } from './expressions/stickerPicks';
export { useGifFavourites, isOwnGif } from './expressions/gifFavourites';
export { useEmojiCatalogue } from './expressions/emojiCatalogue';
export { useSharedGuilds, узнатьОбщие, отметитьЗакрытуюЛичку } from './people/sharedGuilds';
export { removeReaction, clearEmojiReactions, clearReactions } from './chat/reactions';
export { listReactionUsers, reactionPreview, reactionSummaryText } from './chat/reactionUsers';
export { watchMessage } from './chat/watchedMessages';
export { loadMyThreads, loadThreads } from './threads/threadLists';
export { pruneThreadCaches } from './threads/threadRecords';
export { reconnectThreads, invalidateThreadPermissions, resetThreads, onThreadFrame, onThreadMessage, watchThreadActivity } from './threads/threads';
export { markThreadRead } from './threads/threadRecords';
export { createThread, createThreadFromMessage, joinThread, leaveThread, addMember, removeMember, loadThreadMembers, patchThread, deleteThread, setThreadNotify } from './threads/threadActions';
export { captureThreadAccess, invalidateThreadAccess } from './threads/threadAccess';
export { canPostInThread, threadActionLabel, defaultThreadName } from './threads/threadRules';
export { purgeDeniedChannelReads } from './chat/deniedChannels';
export { loadAroundMessage, loadNewerMessages, разложитьОкно, забытьЗапасЛент } from './chat/historyWindow';
export { вернутьсяКПоследним } from './chat/history';
export { cancelHistoryNavigationReads } from './chat/historyReads';
export { отметитьЧтениеИстории } from './chat/history';
export { головаНачалоКанала } from './chat/channelStarts';
export { isActiveMute } from './chat/notifyLevels';
export { seedSync } from './chat/unreadCounts';
export { открытьЧатГолосового, показатьЧатГолосового, закрытьЧатГолосового, отметитьЧатГолосовогоНаЭкране } from './calls/voiceChat';
export { setUploading, задатьЕдущие, отметитьДоехавшее, дописатьОшибкуЗагрузки, очиститьОшибкиЗагрузки, запомнитьПоказ, почиститьПоказы, вернутьВложение, текстСрезания, отметитьГолосовое, isUploadFail } from './chat/uploads';
