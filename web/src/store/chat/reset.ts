// Sign-out: the chat's fields go back to their initial values and its modules forget the session.
import { setChat } from './setChat';
import { resetJournal } from './botJournal';
import { useEmojiCatalogue } from './emojiCatalogue';
import { resetFeeds } from './history';
import { resetOutbox } from './outboxSend';
import { clearPrivateReplies } from './privateReplies';
import { resetReactions } from './reactions';
import { initialChatState } from './slice';
import { resetUploadRows } from './uploadRows';
import { resetUploads } from './uploads';

export function resetChat(): void {
  void resetJournal();
  resetOutbox();
  resetUploadRows();
  resetUploads();
  resetFeeds();
  resetReactions();
  clearPrivateReplies();
  useEmojiCatalogue.getState().reset();
  setChat(initialChatState());
}
