// Who may write: the overview draft's `verification` field, saved with the overview through the
// window's bar.
import { useStore } from 'zustand';
import { SelectBox } from '../../../kit/SelectBox';
import type { GuildOverviewSnapshot } from '../../../shared/wire/guildProfile';
import { Section } from '../../settings';
import { derived } from '../overview/overviewEditor';
import type { OverviewHandle } from '../overview/useOverview';

type Level = GuildOverviewSnapshot['verification'];
const LEVELS: readonly { value: Level; label: string }[] = [
  { value: 'open', label: 'Всем участникам (по умолчанию)' },
  { value: 'verified', label: 'Только вошедшим через Steam' },
  { value: 'aged', label: 'Тем, чей аккаунт старше суток' },
  { value: 'settled', label: 'Тем, кто в сервере дольше 10 минут' },
];
const isLevel = (value: string): value is Level => LEVELS.some((level) => level.value === value);

export function WriteThreshold({ overview, joinBusy, saving }: { overview: OverviewHandle; joinBusy: boolean; saving: boolean }) {
  const state = useStore(overview.editor);
  const form = state.form;
  if (!form) return null;
  const off = derived(state, overview.access).blocked || overview.upload.busy || saving || joinBusy;
  return (
    <Section title="Кто может писать">
      <p className="set-hint">Новые аккаунты не смогут писать, пока не подтвердятся или не освоятся, а при уровне «вошедшим через Steam» или «старше суток» — и вступить на сервер. Чтение и вход в голосовые планка не запрещает. На администрацию она не распространяется.</p>
      <div className="gs-field" data-настройка="Кто может писать" data-поиск="верификация, новые аккаунты, планка">
        <SelectBox label="Кто может писать" value={form.verification} options={LEVELS} disabled={off} onChange={(value) => isLevel(value) && overview.editor.edit({ verification: value })} />
      </div>
      {form.verification !== 'open' ? <p className="set-status">Пока планка поднята, часть участников не сможет отправить сообщение — они увидят, чего именно не хватает.</p> : null}
    </Section>
  );
}
