// A channel's settings: its overview (name, topic, limit, slow modes, age label), its rules for
// roles and people, whose drafts exclude each other, and its webhooks.
import { ListBullets, LockSimple, PuzzlePiece } from '@phosphor-icons/react';
import { useEffect, useRef, useState } from 'react';
import { chunkLoader, chunkPart } from '../../../kit/chunks';
import { PanelGuard } from '../../../kit/PanelGuard';
import { SelectBox } from '../../../kit/SelectBox';
import { UnsavedBar } from '../../../kit/UnsavedBar';
import { can, hasPerm, PERM } from '../../../shared/permissionBits';
import type { Channel } from '../../../shared/wire/guilds';
import { useSession } from '../../../services/session/useSession';
import * as store from '../../../store';
import { ownPermissions } from '../../../shared/rank';
import type { WebhooksController, WebhooksManagerProps } from '../../bots';
import { PagePending, SettingsShell, Switch, useUnsavedGuard, type SettingsNavGroup } from '../../settings';
import { OverwriteEditor, type OverwriteDraftHandle } from '../overwrites/OverwriteEditor';
import { ARCHIVE_OPTIONS, SLOWMODE_OPTIONS, withCurrent } from './channelChoices';
import { NameField } from './NameField';
import { useChannelOverview } from './useChannelOverview';
import { useServerHold } from '../useServerHold';
import './channelDialogs.css';

type Tab = 'overview' | 'perms' | 'webhooks';
type Overview = ReturnType<typeof useChannelOverview>;
const PAGES = {
  overview: { id: 'overview', label: 'Обзор', icon: <ListBullets size={18} /> },
  perms: { id: 'perms', label: 'Права доступа', icon: <LockSimple size={18} /> },
  webhooks: { id: 'webhooks', label: 'Интеграции', icon: <PuzzlePiece size={18} /> },
};
const WEBHOOKS_CHUNK = 'вебхуки';
const WebhooksManager = chunkPart<WebhooksManagerProps>(WEBHOOKS_CHUNK, 'WebhooksManager');

/** The channel's pages: the overview and the rules for managers, the webhooks for whoever may manage them here. */
function groupsFor(manager: boolean, webhooks: boolean): readonly SettingsNavGroup[] {
  const items = manager || !webhooks ? [PAGES.overview, PAGES.perms] : [];
  return [{ group: 'Канал', items: webhooks ? [...items, PAGES.webhooks] : items }];
}
const TOPIC_MAX = 512;
const LEADS = {
  text: 'Как называется канал, о чём он и с какой скоростью в нём пишут.',
  voice: 'Как называется канал, как пишут в его чате и сколько человек в него пускать.',
};

export interface ChannelSettingsModalProps {
  channelId: string;
  onClose: () => void;
  фокус?: 'topic';
}

function OverviewPage({ channel, overview, фокус, inside }: { channel: Channel; overview: Overview; фокус?: 'topic'; inside: number }) {
  const { draft, set, saving } = overview;
  const topic = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    const field = topic.current;
    if (фокус !== 'topic' || !field) return;
    field.focus();
    field.setSelectionRange(field.value.length, field.value.length);
  }, [фокус]);
  const limit = Number(draft.userLimit);
  return (
    <div className="cd-page">
      <NameField label="Название канала" chooser="Выбрать значок канала" value={String(draft.name)} placeholder="название-канала" onChange={(next) => set('name', next)} />
      {channel.type === 'text' ? (
        <label className="cd-field">
          <span>Тема канала</span>
          <textarea
            ref={topic}
            rows={7}
            maxLength={TOPIC_MAX}
            value={String(draft.topic)}
            placeholder="Расскажите участникам, как пользоваться этим каналом."
            onChange={(event) => set('topic', event.target.value)}
          />
          <small className="cd-hint">Тема видна в шапке канала. До 512 символов. Осталось: {TOPIC_MAX - String(draft.topic).length}</small>
        </label>
      ) : (
        <label className="cd-field">
          <span>
            Лимит участников: {limit}
            {limit === 30 ? ' — максимум' : ''}
          </span>
          <input type="range" min={1} max={30} value={limit} onChange={(event) => set('userLimit', Number(event.target.value))} />
          <small className="cd-hint">
            {inside > limit ? `Сейчас внутри ${inside} — лимит подействует на новых, уже вошедших он не выгонит.` : `До 30 человек. Сейчас в канале: ${inside}.`}
          </small>
        </label>
      )}
      <div className="cd-field">
        <span>Медленный режим</span>
        <SelectBox label="Медленный режим" value={String(draft.slowmode)} options={withCurrent(SLOWMODE_OPTIONS, Number(draft.slowmode))} onChange={(value) => set('slowmode', Number(value))} />
        <small className="cd-hint">Сколько ждать между сообщениями. На тех, кто может удалять сообщения, не действует.</small>
      </div>
      <fieldset className="cd-field cd-age">
        <legend>Видимость контента</legend>
        {[
          [false, 'По умолчанию', 'Без возрастного ограничения.'],
          [true, 'Канал с возрастным ограничением', `Метка 18+ рядом с названием. Перед первым ${channel.type === 'text' ? 'входом' : 'открытием чата'} участник увидит предупреждение.`],
        ].map(([value, label, desc]) => (
          <label key={String(value)} className="cd-radio">
            <input type="radio" name="nsfw" checked={draft.nsfw === value} onChange={() => set('nsfw', value as boolean)} />
            <span>
              <b>{label}</b>
              <small>{desc}</small>
            </span>
          </label>
        ))}
      </fieldset>
      {channel.type === 'text' ? (
        <>
          <div className="cd-field">
            <span>Автоархив новых веток</span>
            <SelectBox label="Автоархив новых веток" disabled={saving} value={String(draft.defaultArchiveMinutes)} options={ARCHIVE_OPTIONS} onChange={(value) => set('defaultArchiveMinutes', Number(value))} />
          </div>
          <div className="cd-field">
            <span>Медленный режим новых веток</span>
            <SelectBox label="Медленный режим новых веток" disabled={saving} value={String(draft.defaultThreadSlowmode)} options={withCurrent(SLOWMODE_OPTIONS, Number(draft.defaultThreadSlowmode))} onChange={(value) => set('defaultThreadSlowmode', Number(value))} />
            <small className="cd-hint">Только для новых веток. Уже созданные ветки не изменятся; при создании можно выбрать другой срок архивации.</small>
          </div>
        </>
      ) : null}
    </div>
  );
}

function PermsPage({ channel, overview, editor, bots, onEditor }: { channel: Channel; overview: Overview; editor: OverwriteDraftHandle | null; bots: boolean; onEditor: (handle: OverwriteDraftHandle | null) => void }) {
  const category = store.useApp((state) => state.guild?.categories.find((item) => item.id === channel.categoryId)?.name ?? null);
  const editorHeld = editor !== null && (editor.dirty || editor.busy);
  const overviewHeld = overview.dirty || overview.saving;
  return (
    <div className="cd-page">
      {category ? <p className="cd-hint">Учитываются права раздела «{category}», затем исключения этого канала.</p> : null}
      <div className="cd-card">
        <Switch
          label="Приватный канал"
          desc="Войдут только те, у кого есть право «Доступ в закрытые каналы», и администраторы. Остальные увидят канал с замком."
          on={overview.draft.private === true}
          onToggle={(next) => overview.set('private', next)}
          disabled={editorHeld}
          note={editorHeld ? 'Сначала сохраните или сбросьте изменения расширенных прав.' : undefined}
        />
      </div>
      {overviewHeld ? (
        <p className="cd-note" role="status">
          {overview.saving ? 'Сохраняем настройки канала…' : 'Сохраните или сбросьте изменение приватности, чтобы редактировать расширенные права.'}
        </p>
      ) : null}
      <OverwriteEditor channelId={channel.id} isText={channel.type === 'text'} scope="channels" bots={bots} disabled={overviewHeld} onDraftChange={onEditor} />
    </div>
  );
}

function Dialog({ channel, manages, webhooksOpen, onClose, фокус }: { channel: Channel; manages: () => boolean; webhooksOpen: boolean; onClose: () => void; фокус?: 'topic' }) {
  const bots = useSession((state) => state.user?.bots === true);
  const inside = store.useApp((state) => state.voiceStates?.[channel.id]?.length ?? 0);
  const allowed = manages();
  const [tab, setTab] = useState<Tab>(webhooksOpen && !allowed ? 'webhooks' : 'overview');
  const [editor, setEditor] = useState<OverwriteDraftHandle | null>(null);
  const [hooks, setHooks] = useState<WebhooksController | null>(null);
  const overview = useChannelOverview(channel, manages, onClose);
  const guard = useUnsavedGuard(overview.dirty || overview.saving);
  const mayLeave = () => guard.можноЗакрыть() && (editor ? editor.mayLeave() : true) && (hooks ? hooks.mayLeave() : true);
  useServerHold(mayLeave);
  const editorBar = tab === 'perms' && editor !== null && !overview.dirty && !overview.saving;
  const bar = tab === 'webhooks' ? (
    hooks ? (
      <UnsavedBar open={hooks.dirty || hooks.refusal !== null} тревога={hooks.alarm} сохраняется={hooks.saving} отказ={hooks.refusal} onReset={hooks.reset} onSave={() => void hooks.save()} saveDisabled={!hooks.dirty || hooks.invalid} />
    ) : null
  ) : editorBar ? (
    <UnsavedBar open={editor.dirty || editor.refusal !== null} тревога={editor.alarm} сохраняется={editor.busy} отказ={editor.refusal} onReset={editor.reset} onSave={editor.save} saveDisabled={!editor.dirty} />
  ) : (
    <UnsavedBar open={overview.dirty || overview.refusal !== null} тревога={guard.тревога} сохраняется={overview.saving} отказ={overview.refusal} onReset={overview.reset} onSave={() => void overview.save()} saveDisabled={!allowed} />
  );
  const heads = {
    overview: { title: 'Обзор', lead: LEADS[channel.type] },
    perms: { title: 'Права канала', lead: 'Используйте права, чтобы настроить возможности пользователей на этом канале.' },
    webhooks: { title: 'Интеграции' },
  };
  return (
    <SettingsShell
      title={`Канал «${channel.name}»`}
      вид="сервер"
      groups={groupsFor(allowed, webhooksOpen)}
      active={tab}
      onSelect={(next) => setTab(next as Tab)}
      onClose={onClose}
      head={heads[tab]}
      можноЗакрыть={mayLeave}
      можноПерейти={mayLeave}
      дрожь={guard.тревога + (editor?.alarm ?? 0) + (hooks?.alarm ?? 0)}
      занят={overview.saving || editor?.busy === true || hooks?.saving === true}
      плашка={allowed || tab === 'webhooks' ? bar : null}
    >
      {tab === 'webhooks' && webhooksOpen ? (
        chunkLoader(WEBHOOKS_CHUNK) ? (
          <PanelGuard название="Вкладка «Интеграции»" ждём="Открываем интеграции…">
            <WebhooksManager mode="channel" guildId={channel.guildId} channelId={channel.id} privateChannel={channel.private === true} onDraftChange={setHooks} />
          </PanelGuard>
        ) : (
          <PagePending />
        )
      ) : !allowed ? (
        <p className="cd-note">Не хватает прав для настроек канала.</p>
      ) : tab === 'overview' ? (
        <OverviewPage channel={channel} overview={overview} фокус={фокус} inside={inside} />
      ) : (
        <PermsPage channel={channel} overview={overview} editor={editor} bots={bots} onEditor={setEditor} />
      )}
    </SettingsShell>
  );
}

export function ChannelSettingsModal({ channelId, onClose, фокус }: ChannelSettingsModalProps) {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const bots = useSession((state) => state.user?.bots === true);
  const guild = store.useApp((state) => state.guild);
  const channel = guild?.channels.find((item) => item.id === channelId);
  if (!me || !guild || !channel) return null;
  const manages = () => {
    const now = store.useApp.getState().guild;
    return now?.id === guild.id && hasPerm(ownPermissions(now, me), 'MANAGE_CHANNELS');
  };
  const channelMask = guild.channelPerms?.[channel.id] ?? ownPermissions(guild, me);
  const webhooksOpen = bots && (channel.type === 'text' || channel.type === 'voice') && can(channelMask, PERM.VIEW_CHANNEL + PERM.MANAGE_WEBHOOKS);
  return <Dialog key={`${me}|${guild.id}|${channel.id}`} channel={channel} manages={manages} webhooksOpen={webhooksOpen} onClose={onClose} фокус={фокус} />;
}
