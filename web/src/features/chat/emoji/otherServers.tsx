// The other servers' emoji for the picker: loaded from the user's catalogue when the picker asks for
// them, with what the picker says while they load, when they fail, when there are none, and when the
// account may not use them.
import { useEffect, useState } from 'react';
import * as store from '../../../store';

export type OtherServersLoad = 'не-нужны' | 'загрузка' | 'есть' | 'отказ';

export interface OtherServersState {
  catalogue: ReturnType<typeof store.useEmojiCatalogue.getState>['catalogue'];
  load: OtherServersLoad;
  retry(): void;
}

export function useOtherServers(asked: boolean): OtherServersState {
  const catalogue = store.useEmojiCatalogue((state) => state.catalogue);
  const [load, setLoad] = useState<OtherServersLoad>(asked ? 'загрузка' : 'не-нужны');
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    if (!asked) return;
    let live = true;
    void store.useEmojiCatalogue
      .getState()
      .загрузить(attempt > 0)
      .then((loaded) => live && setLoad(loaded ? 'есть' : 'отказ'));
    return () => void (live = false);
  }, [asked, attempt]);
  return { catalogue, load, retry: () => (setLoad('загрузка'), setAttempt((n) => n + 1)) };
}

/** Whether any server but the open one has emoji to offer. */
const anyElsewhere = (state: OtherServersState, guildId: string | null) => !!state.catalogue?.серверы.some((guild) => guild.guildId !== guildId && guild.emoji.length > 0);

export function OtherServersNote({ state, guildId, place, onClose }: { state: OtherServersState; guildId: string | null; place: 'top' | 'bottom'; onClose(): void }) {
  if (place === 'top') {
    if (state.load === 'загрузка' && !state.catalogue) {
      return (
        <p role="status" className="emoji-picker-note">
          Загружаем эмодзи других серверов…
        </p>
      );
    }
    if (state.load !== 'отказ') return null;
    return (
      <p role="alert" className="emoji-picker-note">
        Эмодзи других серверов не загрузились.{' '}
        <button type="button" aria-label="Повторить загрузку эмодзи других серверов" onClick={state.retry}>
          Повторить
        </button>
      </p>
    );
  }
  if (state.load !== 'есть' || !state.catalogue) return null;
  if (!state.catalogue.внешние) {
    return (
      <p className="emoji-picker-note">
        Эмодзи других серверов — с подпиской.{' '}
        <button type="button" onClick={() => (onClose(), store.openSettings('subscription'))}>
          Подписка
        </button>
      </p>
    );
  }
  return anyElsewhere(state, guildId) ? null : <p className="emoji-picker-note">На других ваших серверах пока нет доступных эмодзи.</p>;
}
