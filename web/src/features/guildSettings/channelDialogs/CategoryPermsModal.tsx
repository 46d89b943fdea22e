// A category's settings: its name, and the rules that hold for all its channels.
import { ListBullets, LockSimple } from '@phosphor-icons/react';
import { useState } from 'react';
import { UnsavedBar } from '../../../kit/UnsavedBar';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { SettingsShell, useUnsavedGuard, type SettingsNavGroup } from '../../settings';
import { OverwriteEditor, type OverwriteDraftHandle } from '../overwrites/OverwriteEditor';
import { categoryNameSave } from './categoryName';
import { NameField } from './NameField';
import { useDraftSave } from './useDraftSave';
import { useServerHold } from '../useServerHold';
import './channelDialogs.css';

type Tab = 'overview' | 'perms';
const GROUPS: readonly SettingsNavGroup[] = [
  {
    group: 'Раздел',
    items: [
      { id: 'overview', label: 'Обзор', icon: <ListBullets size={18} /> },
      { id: 'perms', label: 'Права доступа', icon: <LockSimple size={18} /> },
    ],
  },
];
const HEADS = {
  overview: { title: 'Обзор' },
  perms: { title: 'Права раздела', lead: 'Действует на все каналы раздела, включая созданные позже. Правило самого канала главнее.' },
};
const UNCONFIRMED = 'Сохранение не подтверждено. Проверьте название в списке каналов перед повтором.';
const NO_ANSWER = 'Не удалось получить ответ. Название могло сохраниться — проверьте список каналов.';

export interface CategoryPermsModalProps {
  cat: { id: string; guildId: string };
  onClose: () => void;
  initialTab?: Tab;
}

function useNameDraft(id: string, current: string) {
  const { base, setBase, draft, setDraft, refusal, setRefusal, saving, setSaving, reset, begin } = useDraftSave(current);
  // While the field still shows the base, both follow the store's name.
  if (draft === base && current !== base) {
    setBase(current);
    setDraft(current);
  }
  const save = async () => {
    if (saving) return;
    const plan = categoryNameSave(base, draft, current);
    if (!plan) return;
    if ('refusal' in plan) return setRefusal(plan.refusal);
    const stillOurs = begin();
    const outcome = await store.renameCategory(id, plan.send);
    if (!stillOurs()) return;
    setSaving(false);
    if (outcome.status === 0) return setRefusal(NO_ANSWER);
    const body = outcome.ok ? ((await outcome.json()) as { ok?: unknown } | null) : null;
    if (!stillOurs()) return;
    if (body?.ok !== true) return setRefusal(UNCONFIRMED);
    setBase(plan.send);
    setDraft(plan.send);
  };
  return { base, draft, setDraft, refusal, saving, save, reset, dirty: draft.trim() !== base };
}

function Dialog({ id, name, onClose, initialTab }: { id: string; name: string; onClose: () => void; initialTab: Tab }) {
  const bots = useSession((state) => state.user?.bots === true);
  const [tab, setTab] = useState<Tab>(initialTab);
  const [editor, setEditor] = useState<OverwriteDraftHandle | null>(null);
  const nameDraft = useNameDraft(id, name);
  const guard = useUnsavedGuard(nameDraft.dirty || nameDraft.saving);
  const mayLeave = () => guard.можноЗакрыть() && (editor ? editor.mayLeave() : true);
  useServerHold(mayLeave);
  const bar =
    tab === 'perms' && editor ? (
      <UnsavedBar open={editor.dirty || editor.refusal !== null} тревога={editor.alarm} сохраняется={editor.busy} отказ={editor.refusal} onReset={editor.reset} onSave={editor.save} saveDisabled={!editor.dirty} />
    ) : (
      <UnsavedBar open={nameDraft.dirty || nameDraft.refusal !== null} тревога={guard.тревога} сохраняется={nameDraft.saving} отказ={nameDraft.refusal} onReset={nameDraft.reset} onSave={() => void nameDraft.save()} />
    );
  return (
    <SettingsShell
      title={`Раздел «${name}»`}
      вид="сервер"
      groups={GROUPS}
      active={tab}
      onSelect={(next) => setTab(next as Tab)}
      onClose={onClose}
      head={HEADS[tab]}
      можноЗакрыть={mayLeave}
      можноПерейти={mayLeave}
      дрожь={guard.тревога + (editor?.alarm ?? 0)}
      занят={nameDraft.saving || editor?.busy === true}
      плашка={bar}
    >
      {tab === 'overview' ? (
        <NameField
          label="Название раздела"
          chooser="Выбрать значок раздела"
          value={nameDraft.draft}
          onChange={nameDraft.setDraft}
          onKeyDown={(event) => event.key === 'Enter' && void nameDraft.save()}
        />
      ) : (
        <OverwriteEditor channelId={id} isText scope="categories" bots={bots} onDraftChange={setEditor} />
      )}
    </SettingsShell>
  );
}

export function CategoryPermsModal({ cat, onClose, initialTab = 'overview' }: CategoryPermsModalProps) {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const category = store.useApp((state) => (state.guild?.id === cat.guildId ? state.guild.categories.find((item) => item.id === cat.id) : undefined));
  if (!me || !category) return null;
  return <Dialog key={`${me}|${cat.guildId}|${cat.id}`} id={cat.id} name={category.name} onClose={onClose} initialTab={initialTab} />;
}
