// The overview draft of one channel: its base taken when the dialog opened, the controls' draft, and
// a save that sends only what changed and refuses a field another manager changed meanwhile.
import type { Channel } from '../../../shared/wire/guilds';
import { hasChat } from '../../../shared/wire/guilds';
import * as store from '../../../store';
import { isDirty, overviewForm, overviewSave, type OverviewForm } from './channelOverview';
import { useDraftSave } from './useDraftSave';

const RIGHT_CHANGED = 'Право управления каналом изменилось. Черновик не сохранён в этом окне.';
const NOT_SAVED = 'Изменения не сохранены. Проверьте значения и попробуйте снова.';
const NO_ANSWER = 'Не удалось связаться с сервером. Попробуйте ещё раз.';

export function useChannelOverview(channel: Channel, manages: () => boolean, onSaved: () => void) {
  const current = overviewForm(channel);
  const { base, draft, setDraft, refusal, setRefusal, saving, setSaving, reset, begin } = useDraftSave<OverviewForm>(current);
  const dirty = isDirty(base, draft, current);

  const set = (field: string, value: string | number | boolean) => setDraft((form) => ({ ...form, [field]: value }));
  const save = async () => {
    if (saving || !dirty || !manages()) return;
    const plan = overviewSave(base, draft, current);
    if (!plan) return;
    if ('refusal' in plan) return setRefusal(plan.refusal);
    const stillOurs = begin();
    let saved: boolean | null;
    try {
      saved = await store.updateChannel(channel.id, plan.send);
    } catch {
      saved = null;
    }
    if (!stillOurs()) return;
    setSaving(false);
    if (saved === null) return setRefusal(NO_ANSWER);
    if (!saved) {
      const still = store.useApp.getState().guild?.channels.some((item) => item.id === channel.id) === true;
      return setRefusal(still && manages() ? NOT_SAVED : RIGHT_CHANGED);
    }
    if (hasChat(channel.type) && plan.send.nsfw === true) store.принятьВозраст(channel.id);
    onSaved();
  };
  return { base, draft, set, refusal, saving, dirty, save, reset };
}
