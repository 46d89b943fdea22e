// The unsaved bar of the overview, boosts and access pages: one bar for the overview draft and the
// access page's draft.
import { UnsavedBar } from '../../../kit/UnsavedBar';
import type { PageHandle } from '../guildPageTable';
import type { OverviewHandle } from './useOverview';

export function OverviewBar({ overview, access, onAccess, тревога }: { overview: OverviewHandle; access: PageHandle | null; onAccess: boolean; тревога: number }) {
  const { state, flags, editor } = overview;
  const accessPending = !!access && (access.dirty || !!access.unknown || !!access.conflict);
  const saving = state.phase === 'saving' || !!access?.busy;
  const open = flags.needsAttention || saving || accessPending;
  const refusal = saving
    ? null
    : state.unknown
      ? 'Сохранение не подтверждено.'
      : state.conflict
        ? 'Настройки изменились. Сверьте актуальные значения.'
        : accessPending
          ? (access?.refusal ?? state.failure)
          : state.failure;
  const nameBlank = !!state.form && state.form.name.trim() === '';
  const overviewBlocked = flags.dirty && flags.saveDisabled;
  const saveDisabled = overviewBlocked || overview.upload.busy || nameBlank || (accessPending && (!!access?.invalid || !!access?.unknown || !!access?.conflict));
  return (
    <UnsavedBar
      open={open}
      тревога={тревога}
      сохраняется={saving}
      отказ={refusal}
      saveDisabled={saveDisabled}
      onReset={() => {
        overview.retireIcon();
        access?.reset?.();
        void editor.load('reset');
      }}
      onSave={async () => {
        if (onAccess && accessPending && access?.save && !(await access.save())) return;
        await editor.save();
      }}
    />
  );
}
