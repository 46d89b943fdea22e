// The stores' public face for the frame and the chat.
export { useApp, type AppState } from './useApp';
export { init, teardown } from './lifecycle';
export { onEvent } from './dispatch';
export { send, retrySend, forwardMessage, editMessage, deleteMessage, deleteMessagesBulk, votePoll, closePoll, ключСтроки } from './outbox';
export { selectChannel, selectDm, подтянутьЛенту, loadOlderMessages, markRead, sendTyping, typingText, isMuted, видимаяЛента } from './history';
export { toggleReaction } from './reactions';
export { openThread, closeThread } from './threads';
export { showToast, dismissToast } from './toasts';
export { useGuildEvents } from './guildEvents';
export { gatewayStatus, subscribeGatewayStatus, retryGatewayNow } from '../gateway/gatewayStatus';
export * as journal from './botJournal';
export { save as saveSettings } from './settingsSync';
export { loadGuilds, selectGuild, moveChannel, moveChannelSoon, createChannel, removeChannel, pinMessage } from './guildActions';
export { loadDms, openDm, ensureDm, toggleDmPin, addFriend, respondFriend, blockUser, dismissIncoming } from './social';
export { uploadImage, uploadFile, вернутьЗагрузку, текстОтказаЗагрузки } from './uploads';
export { поставитьСЗагрузкой, плиткаПошла, плиткаДоехала, повторитьПлитки, отправитьБезУпавших, снятьСтрокуСЗагрузкой } from './uploadRows';
export { readShellCache, writeShellCache } from './shellCache';
