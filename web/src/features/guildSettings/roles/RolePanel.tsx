// One role's editor: loaded with its snapshot, edited beside it, saved with the changed fields and
// the snapshot, carried onto a newer role on conflict; an unconfirmed save blocks until a refresh.
import { useEffect, useRef, useState } from 'react';
import { UnsavedBar } from '../../../kit/UnsavedBar';
import { ConfirmDialog } from '../../../kit/confirm';
import { запрос } from '../../../services/api/apiClient';
import { текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { readRoleEditResponse, readRoleList, type CustomRole } from '../../../shared/wire/guilds';
import { deleteGuildRole, onEvent, showToast, updateGuildRole } from '../../../store';
import { draftPatch, Section, Switch, useSearchHit, useUnsavedGuard } from '../../settings';
import { contrastNote, filteredGroups, flipBit, formOfRole, groupCount, NAME_PALETTE, permissionsText, permsTabLabel, rebaseRole, serverCopy, switchState, cleanForm, type RoleForm, type RoleSnapshot } from './roleDraft';
import { ServerValues } from '../ServerValues';
import { StyleChooser } from './StyleChooser';
import { нуженВторойЦвет, действующийСтиль, type RoleStyle } from '../../../store/guilds';

export const ROLE_TEXTS = {
  loading: 'Загружаем актуальные данные роли…',
  invalid: 'Не удалось получить актуальные данные роли. Повторите загрузку перед редактированием.',
  failed: 'Не удалось загрузить роль. Черновик не отправлен — повторите загрузку.',
  emptyName: 'Введите название роли.',
  conflict: 'Роль изменил другой управляющий. Обновите данные и сверьте черновик перед сохранением.',
  unconfirmed: 'Результат сохранения не подтверждён. Обновите данные и сверьте черновик перед повтором.',
  refused: 'Изменения не сохранены. Проверьте права и попробуйте снова.',
  gone: 'Эта роль уже удалена. Список ролей обновлён.',
  noRight: 'Право редактировать эту роль больше недоступно. Черновик оставлен для просмотра; «Сброс» уберёт локальные изменения.',
  refreshFailedBlocked: 'Обновить данные не удалось. Черновик сохранён, повторное сохранение пока недоступно.',
  refreshFailed: 'Обновить данные не удалось. Черновик сохранён; попробуйте «Сброс» ещё раз.',
} as const;

const TABS = ['вид', 'права', 'просмотр'] as const;
// A save's outcome shows above the tabs; it is brought into view, as the save was pressed far below.
const reveal = (element: HTMLElement | null) => element?.scrollIntoView?.({ block: 'nearest' });
type Tab = (typeof TABS)[number];
const isTab = (value: string | undefined): value is Tab => (TABS as readonly (string | undefined)[]).includes(value);

interface PanelState {
  server: CustomRole | null;
  expected: RoleSnapshot | null;
  base: RoleForm | null;
  draft: RoleForm | null;
  loading: boolean;
  loadError: string | null;
  saving: boolean;
  unconfirmed: boolean;
  conflict: boolean;
  reconciling: boolean;
  deleting: boolean;
  message: string | null;
  notice: string | null;
}

export interface RolePanelProps {
  guildId: string;
  role: CustomRole;
  grant: number;
  bots: boolean;
  level: string;
  wearersLoaded: number;
  onGuard: (guard: (() => boolean) | null) => void;
  onClosed: (deleted: boolean) => void;
  открытьБусты?: () => void;
}

export function RolePanel({ guildId, role, grant, bots, level, wearersLoaded, onGuard, onClosed, открытьБусты }: RolePanelProps) {
  const hit = useSearchHit();
  const [state, setState] = useState<PanelState>({ server: null, expected: null, base: null, draft: null, loading: true, loadError: null, saving: false, unconfirmed: false, conflict: false, reconciling: false, deleting: false, message: null, notice: null });
  const [tab, setTab] = useState<Tab>('вид');
  // A search hit naming an inner tab opens it before the frame looks for the setting.
  const [hitSeen, setHitSeen] = useState(0);
  if (hit && hit.n !== hitSeen) {
    setHitSeen(hit.n);
    const named = hit.запись.вкладка;
    if (hit.запись.раздел === 'roles' && isTab(named)) setTab(named);
  }
  const [query, setQuery] = useState('');
  const request = useRef(0);
  const alive = useRef(true);
  useEffect(() => () => void (alive.current = false), []);
  const patch = (change: Partial<PanelState>) => setState((now) => ({ ...now, ...change }));
  const mine = () => {
    const id = ++request.current;
    return () => alive.current && id === request.current;
  };

  const dirty = !!state.base && !!state.draft && Object.keys(draftPatch({ ...state.base }, { ...cleanForm(state.draft) }, { ...state.base }).patch).length > 0;
  const guard = useUnsavedGuard(dirty || state.saving || state.unconfirmed || state.conflict || state.deleting || state.reconciling);
  useEffect(() => {
    onGuard(guard.можноЗакрыть);
    return () => onGuard(null);
  }, [onGuard, guard.можноЗакрыть]);

  async function load() {
    const current = mine();
    patch({ loading: true, loadError: null });
    try {
      const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/roles/${encodeURIComponent(role.id)}`, { cache: 'no-store' });
      if (!current()) return;
      const edit = outcome.ok ? readRoleEditResponse(await outcome.json(), guildId, role.id) : null;
      if (!current()) return;
      if (!edit) return patch({ loading: false, loadError: outcome.ok ? ROLE_TEXTS.invalid : ROLE_TEXTS.failed });
      const server = serverCopy(edit.role, edit.expected);
      const form = formOfRole(server);
      setState((now) => ({ ...now, loading: false, server, expected: edit.expected, base: form, draft: now.draft ?? form }));
    } catch {
      if (current()) patch({ loading: false, loadError: ROLE_TEXTS.failed });
    }
  }
  useEffect(() => {
    // One load per panel; the panel is keyed by actor, server and role.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void load();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  async function save() {
    const s = state;
    if (!s.base || !s.draft || !s.server || !s.expected || s.saving || s.reconciling || s.deleting || s.unconfirmed || s.conflict || !dirty) return;
    const draft = cleanForm(s.draft);
    if (draft.name === '') return patch({ message: ROLE_TEXTS.emptyName });
    const { patch: changes, conflicts } = draftPatch({ ...s.base }, { ...draft }, { ...formOfRole(s.server) });
    if (conflicts.length > 0) return patch({ conflict: true, message: ROLE_TEXTS.conflict });
    if ('style' in changes) changes.colorSecondary = draft.colorSecondary;
    const current = mine();
    patch({ saving: true, message: null, notice: null });
    try {
      const answer = await updateGuildRole(guildId, role.id, { ...changes, expected: s.expected });
      if (!current()) return;
      if (answer.state === 'saved' && answer.expected) {
        const server = serverCopy(answer.role, answer.expected);
        const form = formOfRole(server);
        return patch({ saving: false, server, expected: answer.expected, base: form, draft: form });
      }
      if (answer.state === 'conflict' && answer.current) {
        const server = serverCopy(answer.current.role, answer.current.expected);
        const form = formOfRole(server);
        const rebased = rebaseRole(s.base, draft, form, 'Роль изменил другой управляющий');
        return patch({ saving: false, server, expected: answer.current.expected, base: form, draft: rebased.draft, notice: rebased.notice });
      }
      if (answer.state === 'conflict') return patch({ saving: false, conflict: true, message: ROLE_TEXTS.conflict });
      if (answer.state === 'refused') return patch({ saving: false, message: ROLE_TEXTS.refused });
      if (answer.state === 'stale') return;
      patch({ saving: false, unconfirmed: true, message: ROLE_TEXTS.unconfirmed });
    } catch {
      if (current()) patch({ saving: false, unconfirmed: true, message: ROLE_TEXTS.unconfirmed });
    }
  }

  async function refresh(mode: 'reset' | 'reconcile') {
    if (state.saving || state.reconciling || state.deleting) return;
    const current = mine();
    const blocked = state.unconfirmed || state.conflict;
    patch({ reconciling: true });
    const fail = () => patch({ reconciling: false, message: blocked ? ROLE_TEXTS.refreshFailedBlocked : ROLE_TEXTS.refreshFailed });
    try {
      const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/roles/${encodeURIComponent(role.id)}`, { cache: 'no-store' });
      if (!current()) return;
      if (outcome.status === 403 || outcome.status === 404) {
        const listed = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/roles`, { cache: 'no-store' });
        const roles = listed.ok ? readRoleList(await listed.json(), guildId) : null;
        if (!current()) return;
        if (!roles) return fail();
        const still = roles.find((item) => item.id === role.id);
        if (!still) {
          onEvent({ t: 'roles:update', d: { guildId, roles } });
          showToast({ id: `role-gone-${role.id}`, вид: 'служебное', тон: 'сведение', authorName: 'Роли', preview: ROLE_TEXTS.gone });
          return onClosed(true);
        }
        const form = formOfRole(still);
        return setState((now) => ({ ...now, reconciling: false, expected: null, server: still, base: form, draft: mode === 'reset' || !now.draft || !now.base ? form : rebaseRole(now.base, now.draft, form, 'Данные обновлены').draft, message: ROLE_TEXTS.noRight, conflict: false }));
      }
      const edit = outcome.ok ? readRoleEditResponse(await outcome.json(), guildId, role.id) : null;
      if (!current()) return;
      if (!edit) return fail();
      const server = serverCopy(edit.role, edit.expected);
      const form = formOfRole(server);
      if (mode === 'reset') return setState((now) => ({ ...now, reconciling: false, server, expected: edit.expected, base: form, draft: form, conflict: false, notice: null, message: now.unconfirmed ? now.message : null }));
      setState((now) => {
        const rebased = now.base && now.draft ? rebaseRole(now.base, now.draft, form, 'Данные обновлены') : { draft: form, notice: null };
        return { ...now, reconciling: false, server, expected: edit.expected, base: form, draft: rebased.draft, notice: rebased.notice, unconfirmed: false, conflict: false, message: null };
      });
    } catch {
      if (current()) fail();
    }
  }

  async function remove() {
    if (state.deleting || state.saving) return;
    patch({ deleting: true });
    let suffix: string;
    try {
      const counted = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/roles/${encodeURIComponent(role.id)}/members?countOnly=1`, { cache: 'no-store' });
      const total = counted.ok ? ((await counted.json()) as { total?: unknown } | null)?.total : undefined;
      suffix = Number.isInteger(total) && (total as number) >= 0 ? ` — сейчас это ${total as number} чел.` : wearersLoaded > 0 ? ` — не меньше ${wearersLoaded} чел. (точное число узнать не удалось)` : '';
    } catch {
      suffix = wearersLoaded > 0 ? ` — не меньше ${wearersLoaded} чел. (точное число узнать не удалось)` : '';
    }
    if (!alive.current) return;
    const agreed = await ConfirmDialog({ title: `Удалить роль «${role.name}»?`, message: `Её потеряют все, кто её носит${suffix}. Права, которые она давала, пропадут вместе с ней.`, confirmLabel: 'Удалить', danger: true });
    if (!agreed || !alive.current) return patch({ deleting: false });
    try {
      const outcome = await deleteGuildRole(guildId, role.id);
      if (!alive.current) return;
      if (outcome.ok) return onClosed(true);
      patch({ deleting: false });
    } catch {
      showToast({ id: `role-delete-${role.id}`, вид: 'служебное', тон: 'отказ', authorName: 'Роли', preview: 'Роль не удалена. Проверьте соединение и попробуйте снова.' });
      if (alive.current) patch({ deleting: false });
    }
  }

  const draft = state.draft;
  const inert = state.loading || state.saving || state.reconciling || state.deleting;
  const edit = (change: Partial<RoleForm>) => !inert && setState((now) => (now.draft ? { ...now, draft: { ...now.draft, ...change } } : now));
  const blocked = state.unconfirmed || state.conflict;
  const saveDisabled = blocked || state.loading || state.loadError !== null || state.expected === null;
  const note = draft ? contrastNote(draft.style, draft.color, draft.colorSecondary) : null;
  const styleInForce = draft ? действующийСтиль(draft.style, level) : 'одноцветный';

  return (
    <section className="roles-panel" aria-label={`Роль «${role.name}»`}>
      {state.loading ? (
        <p className="set-hint" role="status">
          {ROLE_TEXTS.loading}
        </p>
      ) : null}
      {state.loadError ? (
        <div className="gs-alert" role="alert">
          <p>{state.loadError}</p>
          <button type="button" className="gs-button" onClick={() => void load()}>
            Повторить загрузку роли
          </button>
        </div>
      ) : null}
      {state.message ? (
        <div key={state.message} ref={reveal} className="gs-alert" role="alert">
          <p>{state.message}</p>
          {blocked ? (
            <button type="button" className="gs-button" disabled={state.reconciling} onClick={() => void refresh('reconcile')}>
              {state.reconciling ? 'Обновляем…' : 'Обновить данные и сверить черновик'}
            </button>
          ) : null}
        </div>
      ) : null}
      {state.notice && state.server ? (
        <div key={state.notice} ref={reveal} className="gs-review" role="status">
          <p>{state.notice}</p>
          <details>
            <summary>Сейчас на сервере</summary>
            <ServerValues
              rows={[
                ['Имя', state.server.name],
                ['Цвет', state.server.color ?? 'Нет'],
                ['Стиль', formOfRole(state.server).style],
                ['Второй цвет', state.server.colorSecondary ?? 'Нет'],
                ['Дополнительные разрешения', permissionsText(state.server.permissions)],
                ['Показывать отдельно', state.server.hoist ? 'Да' : 'Нет'],
                ['Можно упоминать', state.server.mentionable ? 'Да' : 'Нет'],
              ]}
            />
          </details>
        </div>
      ) : null}
      {draft ? (
        <div inert={inert || undefined}>
          <div className="roles-tabs" role="tablist" aria-label="Разделы роли">
            {(
              [
                ['вид', 'Отображение'],
                ['права', `Права · ${permsTabLabel(draft.permissions)}`],
                ['просмотр', 'Что видно'],
              ] as const
            ).map(([id, label]) => (
              <button key={id} type="button" role="tab" aria-selected={tab === id} className="roles-tab" onClick={() => setTab(id)}>
                {label}
              </button>
            ))}
          </div>
          {tab === 'вид' ? (
            <div className="set-page" data-поиск-вкладка="вид">
              <label className="gs-field" data-настройка="Название">
                <span>Название</span>
                <input value={draft.name} maxLength={32} onChange={(event) => edit({ name: event.target.value })} />
              </label>
              <Swatches label="Цвет имени" hint="Имя красит САМАЯ ВЫСОКАЯ роль, у которой цвет есть. Роль без цвета не гасит ту, что под ней." value={draft.color} onPick={(color) => edit({ color })} />
              <div className="roles-preview" data-поиск-нет="">
                <span className="roles-preview-avatar">{(draft.name.trim()[0] ?? 'Р').toUpperCase()}</span>
                <span className="roles-preview-name" data-style={styleInForce} style={nameStyle(styleInForce, draft.color, draft.colorSecondary)}>
                  {draft.name.trim() || 'Роль'}
                </span>
                <span className="set-hint">сейчас</span>
                <span className="set-hint">Так это имя увидят в ленте.</span>
              </div>
              {note ? (
                <p className={note.level === 'стоп' ? 'gs-error' : 'set-status'} role="status">
                  {note.text}
                </p>
              ) : null}
              <StyleChooser chosen={draft.style as RoleStyle} level={level} disabled={inert} onPick={(style) => edit({ style })} открытьБусты={открытьБусты} />
              {нуженВторойЦвет(draft.style) ? <Swatches label="Второй конец градиента" hint="Имя перетекает от первого цвета ко второму." value={draft.colorSecondary} onPick={(colorSecondary) => edit({ colorSecondary })} /> : null}
              <Switch label="Показывать отдельно в списке участников" desc="Свой заголовок над остальными участниками" on={draft.hoist} onToggle={(hoist) => edit({ hoist })} />
              <Switch
                label="Эту роль может упоминать любой"
                desc={`Иначе звать «@${draft.name.trim() || 'Роль'}» сможет только тот, у кого есть право «Упоминать @everyone»`}
                on={draft.mentionable}
                onToggle={(mentionable) => edit({ mentionable })}
              />
              <button type="button" className="gs-button danger" disabled={state.deleting} onClick={() => void remove()}>
                Удалить роль
              </button>
            </div>
          ) : tab === 'права' ? (
            <div className="set-page" data-поиск-вкладка="права">
              <label className="gs-field">
                <span className="sr-only">Найти право…</span>
                <input type="search" placeholder="Найти право…" value={query} onChange={(event) => setQuery(event.target.value)} />
              </label>
              {filteredGroups(query).length === 0 ? <p className="set-hint">По запросу «{query}» ничего нет.</p> : null}
              {filteredGroups(query).map((group) => (
                <Section key={group.title} title={`${group.title} · ${groupCount(group.items, draft.permissions)}/${group.items.length}`}>
                  {group.items.map((item) => {
                    const shown = switchState(item.key, draft.permissions, grant, bots);
                    return (
                      <div key={item.key} data-tip={shown.note ?? undefined}>
                        <Switch label={item.label} desc={item.desc} on={shown.on} disabled={shown.disabled} note={shown.waiting ?? (shown.disabled ? (shown.note ?? undefined) : undefined)} onToggle={() => edit({ permissions: flipBit(draft.permissions, item.key) })} />
                      </div>
                    );
                  })}
                </Section>
              ))}
            </div>
          ) : (
            <ChannelPreview guildId={guildId} roleId={role.id} />
          )}
        </div>
      ) : null}
      <UnsavedBar
        open={dirty || state.saving || blocked}
        тревога={guard.тревога}
        сохраняется={state.saving}
        отказ={state.message}
        saveDisabled={saveDisabled}
        onReset={() => void refresh('reset')}
        onSave={() => void save()}
      />
    </section>
  );
}

function nameStyle(style: string, color: string | null, second: string | null): React.CSSProperties | undefined {
  if (!color) return undefined;
  if (style === 'градиент' && second) return { backgroundImage: `linear-gradient(92deg, ${color}, ${second})`, WebkitBackgroundClip: 'text', backgroundClip: 'text', color: 'transparent' };
  return { color };
}

function Swatches({ label, hint, value, onPick }: { label: string; hint: string; value: string | null; onPick: (color: string | null) => void }) {
  return (
    <div className="roles-swatches" data-настройка={label}>
      <span className="gs-field">{label}</span>
      <div className="roles-swatch-row" role="radiogroup" aria-label={label}>
        <button type="button" role="radio" aria-checked={value === null} className="roles-swatch none" aria-label="Без цвета" onClick={() => onPick(null)} />
        {NAME_PALETTE.map((colour) => (
          <button key={colour} type="button" role="radio" aria-checked={value === colour} className="roles-swatch" aria-label={colour} style={{ background: colour }} onClick={() => onPick(colour)} />
        ))}
        <label className="roles-swatch any" aria-label="Выбрать любой цвет">
          <input type="color" value={value ?? '#9aa4ad'} onChange={(event) => onPick(event.target.value)} />
        </label>
      </div>
      <p className="set-hint">{hint}</p>
    </div>
  );
}

interface PreviewChannel {
  id: string;
  name: string;
  type: 'text' | 'voice';
  private: boolean;
  видит: boolean;
  пишет: boolean | null;
  входит: boolean | null;
}

function readPreview(body: unknown): PreviewChannel[] | null {
  const channels = (body as { channels?: unknown } | null)?.channels;
  if (!Array.isArray(channels)) return null;
  const ids = new Set<string>();
  for (const item of channels as PreviewChannel[]) {
    if (!item || typeof item.id !== 'string' || item.id === '' || ids.has(item.id) || typeof item.name !== 'string' || (item.type !== 'text' && item.type !== 'voice')) return null;
    if (typeof item.private !== 'boolean' || typeof item.видит !== 'boolean') return null;
    ids.add(item.id);
  }
  return channels as PreviewChannel[];
}

function ChannelPreview({ guildId, roleId }: { guildId: string; roleId: string }) {
  const [shown, setShown] = useState<{ channels: PreviewChannel[] | null; running: boolean; error: string | null }>({ channels: null, running: true, error: null });
  const count = async () => {
    setShown((now) => ({ ...now, running: true, error: null }));
    try {
      const outcome = await запрос(`/api/guilds/${encodeURIComponent(guildId)}/roles/${encodeURIComponent(roleId)}/preview`);
      if (!outcome.ok) return setShown((now) => ({ ...now, running: false, error: `${текстНеЗагрузилось(outcome)} Посчитать не удалось.` }));
      const channels = readPreview(await outcome.json());
      setShown((now) => (channels ? { channels, running: false, error: null } : { ...now, running: false, error: 'Сервер прислал некорректный ответ.' }));
    } catch {
      setShown((now) => ({ ...now, running: false, error: 'Не удалось связаться с сервером.' }));
    }
  };
  useEffect(() => {
    // Counted once when the tab opens; "Повторить" counts again.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void count();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const verdict = (channel: PreviewChannel) =>
    !channel.видит ? 'не видит' : channel.type === 'text' ? (channel.пишет ? 'видит и пишет' : 'только читает') : channel.входит ? 'видит и входит' : 'видит, но не войдёт';
  return (
    <div className="set-page" data-поиск-вкладка="просмотр" data-настройка="Какие каналы видит роль">
      <p className="set-hint" data-настройка-описание="">
        С учётом прав роли, базовых прав и правил каналов и разделов.
      </p>
      {shown.running ? <p role="status">{shown.channels ? 'Пересчитываем…' : 'Считаем…'}</p> : null}
      {shown.error ? (
        <div className="gs-alert" role="alert">
          <p>{shown.error}</p>
          <button type="button" className="gs-button" onClick={() => void count()}>
            Повторить
          </button>
        </div>
      ) : null}
      <ul className="roles-preview-list">
        {(shown.channels ?? []).map((channel) => (
          <li key={channel.id}>
            <span>
              {channel.type === 'text' ? '# ' : '🔊 '}
              {channel.name}
              {channel.private ? ' 🔒' : ''}
            </span>
            <span className="set-hint">{verdict(channel)}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}

