// The "Права доступа" page of a channel or category: pick a role or a person, set each offered bit
// to deny, inherit or allow, and save that one rule.
import { useEffect, useMemo, useState } from 'react';
import { useStore } from 'zustand';
import { UnsavedBar } from '../../../kit/UnsavedBar';
import { запрос } from '../../../services/api/apiClient';
import { captureSessionOwner } from '../../../services/session/useSession';
import * as store from '../../../store';
import { EVERYONE_ROLE_ID } from '../../../shared/permissionBits';
import { createOverwriteEditor } from './overwriteEditor';
import { TargetPicker } from './TargetPicker';
import {
  EVERYONE, bitOf, bitState, itemHeading, offeredItems, ruleOf, sameTarget, targetRows,
  type BitChoice, type PlaceKind, type Scope, type Target,
} from './overwriteRules';
import './overwrites.css';

const CHOICES: [BitChoice, string, string][] = [['deny', '✕', 'Запретить'], ['none', '/', 'Наследовать'], ['allow', '✓', 'Разрешить']];

/** What a hosting dialog needs to show the unsaved bar and guard its closing. */
export interface OverwriteDraftHandle {
  dirty: boolean;
  busy: boolean;
  alarm: number;
  refusal: string | null;
  mayLeave: () => boolean;
  save: () => void;
  reset: () => void;
}

export interface OverwriteEditorProps {
  channelId: string;
  isText: boolean;
  scope?: Scope;
  bots?: boolean;
  /** Editing is closed while the hosting dialog's own draft holds a change. */
  disabled?: boolean;
  onDraftChange?: (handle: OverwriteDraftHandle | null) => void;
}

function useEditor(channelId: string, scope: Scope) {
  const editor = useMemo(
    () =>
      createOverwriteEditor({
        scope,
        isCurrent: captureSessionOwner(),
        read: () => запрос(`/api/${scope}/${encodeURIComponent(channelId)}/overrides`, { cache: 'no-store' }),
        write: (target, body) =>
          запрос(`/api/${scope}/${encodeURIComponent(channelId)}/overrides/${target.type}/${encodeURIComponent(target.id)}`, {
            method: 'PUT',
            body: JSON.stringify(body),
            headers: { 'content-type': 'application/json' },
          }),
        roleExists: (id) => (store.useApp.getState().guild?.roles ?? []).some((role) => role.id === id),
      }),
    [channelId, scope],
  );
  useEffect(() => {
    void editor.load();
    return () => editor.close();
  }, [editor]);
  return editor;
}

export function OverwriteEditor({ channelId, isText, scope = 'channels', bots = false, disabled = false, onDraftChange }: OverwriteEditorProps) {
  const editor = useEditor(channelId, scope);
  const state = useStore(editor.store);
  const guild = store.useApp((app) => app.guild);
  const [learned, setLearned] = useState<Record<string, string>>({});
  const [picking, setPicking] = useState(false);
  const [alarm, setAlarm] = useState(0);
  const kind: PlaceKind = scope === 'categories' ? 'category' : isText ? 'text' : 'voice';
  const items = offeredItems(kind, bots);

  const memberName = (id: string) => {
    const member = guild?.members.find((entry) => entry.steamId64 === id);
    return member?.nickname || member?.name || learned[id] || 'Участник';
  };
  const nameOf = (target: Target) =>
    target.id === EVERYONE_ROLE_ID ? '@everyone' : target.type === 'role' ? ((guild?.roles ?? []).find((role) => role.id === target.id)?.name ?? 'Роль') : memberName(target.id);

  const unknownMembers = useMemo(
    () => (state.server ?? []).filter((rule) => rule.targetType === 'member' && !guild?.members.some((entry) => entry.steamId64 === rule.targetId)).map((rule) => rule.targetId),
    [state.server, guild?.members],
  );
  useEffect(() => {
    if (guild && unknownMembers.length > 0) store.resolveMembers(guild.id, unknownMembers);
  }, [guild, unknownMembers]);

  const refused = () => setAlarm((count) => count + 1);
  const dirty = editor.dirty();
  useEffect(() => {
    onDraftChange?.({
      dirty,
      busy: state.busy,
      alarm,
      refusal: state.refusal,
      mayLeave: () => (editor.dirty() || editor.store.getState().busy ? (refused(), false) : true),
      save: () => void editor.save(),
      reset: () => void editor.reset(),
    });
  }, [onDraftChange, dirty, state.busy, alarm, state.refusal, editor]);
  useEffect(() => () => onDraftChange?.(null), [onDraftChange]);
  const choose = (target: Target) => {
    if (!editor.select(target)) return refused();
    setPicking(false);
  };
  const ruled = new Set(state.draft.map((rule) => `${rule.targetType}:${rule.targetId}`));
  const pickMember = (id: string, name: string) => {
    setLearned((known) => ({ ...known, [id]: name }));
    choose({ type: 'member', id });
    if (guild) store.resolveMembers(guild.id, [id]);
  };

  const selectedRule = state.selected ? ruleOf(state.draft, state.selected) : undefined;
  const place = kind === 'category' ? 'раздела' : 'канала';
  const hint =
    state.server && state.server.length === 0
      ? `Для этого ${place} нет отдельных исключений. У @everyone все переключатели наследуют права. Изменения применятся после сохранения.`
      : 'Правило для роли перебивает @everyone, правило для человека — роль. Администраторы обходят любое правило на этой странице.';

  return (
    <section className="ow-page" aria-label="Расширенные права">
      <h3 className="ow-title">Расширенные права</h3>
      <p className="ow-hint">{hint}</p>
      <div className="ow-columns" inert={disabled || undefined}>
        <div className="ow-targets" aria-label="Роли/Участники">
          <div className="ow-targets-head">
            <span>Роли/Участники</span>
            <button type="button" className="ow-add" aria-label="Добавить роль или участника" disabled={state.server === null} onClick={() => (editor.dirty() || state.busy ? refused() : setPicking(!picking))}>
              +
            </button>
          </div>
          {picking && (
            <TargetPicker
              guildId={guild?.id ?? null}
              roles={guild?.roles ?? []}
              members={guild?.members ?? []}
              ruled={ruled}
              onRole={(id) => choose({ type: 'role', id })}
              onMember={pickMember}
            />
          )}
          {state.loading && (
            <>
              <p className="ow-hint">Загружаем правила…</p>
              {[0, 1, 2].map((index) => (
                <div key={index} className="ow-target ow-placeholder" aria-hidden="true" />
              ))}
            </>
          )}
          {state.failure && (
            <div className="ow-failure" role="alert">
              <p>Правила не загрузились — это не «их нет». Менять их, пока их не видно, нельзя.</p>
              <button type="button" onClick={() => void editor.load()}>
                Повторить
              </button>
            </div>
          )}
          {state.server &&
            targetRows(state.draft, state.selected).map((row) => {
              const name = nameOf(row.target);
              return (
                <div key={`${row.target.type}:${row.target.id}`} className="ow-target" aria-current={sameTarget(row.target, state.selected) || undefined} data-pending={row.pending || undefined}>
                  <button type="button" className="ow-target-name" onClick={() => choose(row.target)}>
                    <span className="ow-icon" aria-hidden="true">
                      {row.target.type === 'member' ? '👤' : row.target.id === EVERYONE_ROLE_ID ? '@' : '◆'}
                    </span>
                    {name}
                    {row.rule && row.rule.deny !== 0 && <span className="ow-mark" data-mark="deny" aria-hidden="true" />}
                    {row.rule && row.rule.allow !== 0 && <span className="ow-mark" data-mark="allow" aria-hidden="true" />}
                  </button>
                  {(row.rule || !sameTarget(row.target, EVERYONE)) && (
                    <button type="button" className="ow-remove" aria-label={`Убрать правило для «${name}»`} onClick={() => (editor.remove(row.target) ? undefined : refused())}>
                      ×
                    </button>
                  )}
                </div>
              );
            })}
        </div>
        <div className="ow-bits">
          {state.server && !state.selected && <p className="ow-hint">Выберите роль или участника.</p>}
          {state.server &&
            state.selected &&
            items.map((item, index) => {
              const heading = itemHeading(item, kind);
              const bit = bitOf(item.key);
              const current = bitState(selectedRule, bit);
              return (
                <div key={item.key}>
                  {(index === 0 || itemHeading(items[index - 1], kind) !== heading) && <h4 className="ow-heading">{heading}</h4>}
                  <div className="ow-item">
                    <span className="ow-item-text">
                      <span className="ow-item-label">{item.label}</span>
                      <span className="ow-item-desc">{item.desc}</span>
                    </span>
                    <span className="ow-tri" role="group" aria-label={item.label}>
                      {CHOICES.map(([choice, glyph, action]) => (
                        <button
                          key={choice}
                          type="button"
                          data-choice={choice}
                          aria-pressed={current === choice}
                          aria-label={`${action}: ${item.label}`}
                          title={action}
                          disabled={state.busy}
                          onClick={() => editor.setBit(bit, choice)}
                        >
                          {glyph}
                        </button>
                      ))}
                    </span>
                  </div>
                </div>
              );
            })}
        </div>
      </div>
      {onDraftChange ? null : (
      <UnsavedBar
        open={dirty || state.refusal !== null}
        тревога={alarm}
        сохраняется={state.busy}
        отказ={state.refusal}
        onReset={() => void editor.reset()}
        onSave={() => void editor.save()}
        saveDisabled={!dirty}
      />
      )}
    </section>
  );
}
