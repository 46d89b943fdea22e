// The access page: how people come in, the rules and onboarding, the widget, the short address, the
// invite state, who may write and the raid guard. The join settings are their own draft under a
// revision, reported to the window's bar through the handle; who may write is the overview draft's.
import { useEffect, useLayoutEffect, useMemo, useState } from 'react';
import { useStore } from 'zustand';
import { запрос } from '../../../services/api/apiClient';
import { useSession } from '../../../services/session/useSession';
import type { CustomRole } from '../../../shared/wire/guilds';
import { useApp } from '../../../store';
import { RaidAlert } from '../../channels';
import type { PageHandle } from '../guildPageTable';
import type { OverviewHandle } from '../overview/useOverview';
import { useReportedDraft } from '../useReportedDraft';
import { ApplicationQuestions } from './ApplicationQuestions';
import { InviteState } from './InviteState';
import { eligibleRoles } from './joinDraft';
import { createJoinEditor, joinFlags, type JoinEditor } from './joinEditor';
import { JoinModeCards } from './JoinModeCards';
import { OnboardingSection } from './OnboardingSection';
import { RulesSection } from './RulesSection';
import { VanitySection } from './VanitySection';
import { WidgetSection } from './WidgetSection';
import { WriteThreshold } from './WriteThreshold';
import './access.css';

export interface GuildAccessPageProps {
  guildId: string;
  allowed: boolean;
  overview: OverviewHandle;
  onOpenInvites: () => void;
  onDraftChange: (handle: PageHandle | null) => void;
}

const NO_ROLES: readonly CustomRole[] = [];

function useHandle(editor: JoinEditor, allowed: boolean, onDraftChange: GuildAccessPageProps['onDraftChange']) {
  const state = useStore(editor);
  const flags = joinFlags(state, allowed);
  const actions = useMemo(() => ({ save: () => editor.save(), reset: () => editor.reset() }), [editor]);
  const reported = { dirty: flags.dirty, busy: flags.busy, unknown: state.unknown, conflict: state.conflict, invalid: flags.blocked, refusal: state.refusal };
  useReportedDraft(onDraftChange, flags.dirty || state.writing || state.unknown || state.conflict, reported, actions);
  return { state, flags };
}

function Feedback({ editor, allowed }: { editor: JoinEditor; allowed: boolean }) {
  const state = useStore(editor);
  const flags = joinFlags(state, allowed);
  const text = state.refusal ?? state.notice;
  const shown = !!state.refusal || ((state.unknown || state.conflict) && !state.writing) || (!!state.notice && !allowed);
  if (!text && !flags.mayKeepMine) return null;
  return (
    <div className={shown ? 'gs-alert acc-feedback' : 'sr-only'} role="status">
      {text ? <p>{text}</p> : null}
      {shown ? (
        <div className="set-buttons">
          {state.refusal ? (
            <button type="button" className="gs-button" disabled={flags.busy} onClick={() => void editor.load()}>
              Проверить актуальные настройки
            </button>
          ) : null}
          {flags.mayKeepMine ? (
            <button type="button" className="gs-button" onClick={() => editor.keepChanges()}>
              Сверил, оставить мои изменения
            </button>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}

function Page({ guildId, allowed, overview, onOpenInvites, onDraftChange, editor }: GuildAccessPageProps & { editor: JoinEditor }) {
  const { state, flags } = useHandle(editor, allowed, onDraftChange);
  const roles = useApp((app) => (app.guild?.id === guildId ? (app.guild.roles ?? NO_ROLES) : NO_ROLES));
  const eligible = useMemo(() => eligibleRoles(roles), [roles]);
  const { view, draft } = state;
  const off = flags.disabled;
  const set = editor.edit;
  if (!view || !draft) {
    return (
      <div className="set-page" aria-busy={state.reading || undefined}>
        {state.refusal ? (
          <div className="gs-alert" role="alert">
            <p>{state.refusal}</p>
            <button type="button" className="gs-button" disabled={state.reading} onClick={() => void editor.load()}>
              Проверить актуальные настройки
            </button>
          </div>
        ) : (
          <>
            <p className="sr-only" role="status">
              Загружаем настройки входа…
            </p>
            <div className="gs-skeleton" />
            <div className="gs-skeleton" />
          </>
        )}
      </div>
    );
  }
  return (
    <div className="set-page acc-page">
      <JoinModeCards settings={draft} blockers={view.discoveryBlockers} disabled={off} onChange={(next) => set(() => next)} />
      {draft.mode === 'apply' ? (
        <div data-поиск-когда="выбран вход по заявке">
          <ApplicationQuestions questions={draft.questions} disabled={off} onChange={(questions) => set((settings) => ({ ...settings, questions }))} />
        </div>
      ) : null}
      <RulesSection rules={draft.rules} disabled={off} onChange={(rules) => set((settings) => ({ ...settings, rules }))} />
      <OnboardingSection questions={draft.onboarding} roles={eligible} disabled={off} onChange={(onboarding) => set((settings) => ({ ...settings, onboarding }))} />
      <WidgetSection guildId={guildId} on={draft.widget} saved={view.settings.widget} disabled={off} onToggle={(widget) => set((settings) => ({ ...settings, widget }))} />
      <Feedback editor={editor} allowed={allowed} />
      <VanitySection key={view.vanity?.code ?? ''} guildId={guildId} view={view} disabled={flags.busy || flags.blocked || flags.dirty} onView={editor.replaceView} />
      <InviteState guildId={guildId} onOpenInvites={onOpenInvites} />
      <WriteThreshold overview={overview} joinBusy={flags.busy} saving={overview.state.phase === 'saving' || state.writing} />
      <RaidAlert guildId={guildId} inSettings />
    </div>
  );
}

function Keyed(props: GuildAccessPageProps) {
  const { guildId, allowed } = props;
  // The editor reads the right as it stands when a read or a save answers.
  const [box] = useState(() => {
    let now = allowed;
    return { editor: createJoinEditor({ guildId, request: запрос, allowed: () => now }), follow: (value: boolean) => void (now = value) };
  });
  const editor = box.editor;
  useLayoutEffect(() => box.follow(allowed));
  const reloads = useApp((state) => state.входОбновлён);
  useEffect(() => {
    if (allowed) void editor.load();
  }, [editor, allowed, reloads]);
  useEffect(() => () => editor.retire(), [editor]);
  return <Page {...props} editor={editor} />;
}

export function GuildAccessPage(props: GuildAccessPageProps) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  return <Keyed key={`${me}|${props.guildId}`} {...props} />;
}

export default GuildAccessPage;
