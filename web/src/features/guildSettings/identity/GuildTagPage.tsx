// The "Тег сервера" page: letters, icon and colours of the tag the members may wear, the look it
// keeps at the server's level, and a save that is never repeated by itself when its answer is lost.
import { useMemo } from 'react';
import { useStore } from 'zustand';
import { ServerTagMark } from '../../../kit/ServerTagMark';
import { UnsavedBar } from '../../../kit/UnsavedBar';
import { запрос } from '../../../services/api/apiClient';
import { УРОВНИ_СЕРВЕРА } from '../../../shared/ceilings';
import { GUILD_TAG_PERK_LEVELS, guildTagLook } from '../../../shared/guildTagRules';
import { публичныйВидТега } from '../../../shared/wire/guildTag';
import { Section, Switch } from '../../settings';
import type { PageHandle } from '../guildPageTable';
import { useReportedDraft } from '../useReportedDraft';
import { createTagEditor, tagFlags, type TagDraft, type TagEditor } from './tagEditor';
import { ColourTiles, FontAndLetters, IconPacks } from './TagChoices';
import { TagPreview } from './TagPreview';
import { usePageEditor } from './usePageEditor';
import './identity.css';

export interface GuildTagPageProps {
  guildId: string;
  allowed: boolean;
  onDraftChange?: (handle: PageHandle | null) => void;
}

/** The mark of a draft as it shows at a level; the empty draft shows the placeholder letters. */
export function draftMark(guildId: string, draft: TagDraft, level: unknown) {
  const look = guildTagLook({ ...draft, text: draft.text.trim() === '' ? 'ТЕГ' : draft.text.normalize('NFKC').trim().toUpperCase() }, level);
  return { guildId, config: публичныйВидТега(look) };
}

const codePoints = (text: string) => [...text].length;
const renameLine = (iso: string) => new Date(iso).toLocaleString('ru-RU', { day: 'numeric', month: 'long', hour: '2-digit', minute: '2-digit' }).replace(' в ', ', ');

function Review({ editor, guildId }: { editor: TagEditor; guildId: string }) {
  const { settings } = useStore(editor);
  if (!settings) return null;
  return (
    <div className="gs-review" role="status">
      <p>
        Сейчас на сервере:{' '}
        {settings.config ? (
          <>
            <ServerTagMark inControl tag={draftMark(guildId, settings.config, settings.level)} />
            {settings.config.enabled ? ' · показывается' : ' · выключен'}
          </>
        ) : (
          'тега ещё нет'
        )}
      </p>
      <button type="button" className="gs-button" onClick={editor.backToDraft}>
        Вернуться к черновику
      </button>
    </div>
  );
}

function Page({ editor, guildId, allowed, onDraftChange }: { editor: TagEditor; guildId: string; allowed: boolean; onDraftChange?: (handle: PageHandle | null) => void }) {
  const state = useStore(editor);
  const flags = tagFlags(state);
  const actions = useMemo(() => ({ save: () => editor.save(), reset: () => void editor.load('reset') }), [editor]);
  const settings = state.settings;
  const eligible = settings?.eligible ?? false;
  const moderated = settings?.moderated ?? false;
  const invalid = flags.parsed === null || (state.draft.enabled && (!eligible || moderated));
  const reported = { dirty: flags.dirty || flags.unknown || state.review, busy: state.busy, unknown: flags.unknown, invalid, refusal: state.error };
  const guard = useReportedDraft(onDraftChange, flags.dirty || state.phase === 'loading' || flags.unknown || state.review, reported, actions);

  if (!allowed) return <p className="gs-alert">Менять тег может владелец или тот, у кого есть право «Управлять сервером».</p>;
  if (state.phase === 'loading') return <p role="status">Загружаем тег…</p>;
  if (state.phase === 'failed' || !settings) {
    return (
      <div className="gs-alert" role="alert">
        <p>Тег не загрузился.</p>
        {state.error ? <p>{state.error}</p> : null}
        <button type="button" className="gs-button" onClick={() => void editor.load('reset')}>
          Загрузить снова
        </button>
      </div>
    );
  }
  const level = settings.level;
  const index = УРОВНИ_СЕРВЕРА.indexOf(level);
  const off = state.busy || flags.unknown || state.review || !eligible;
  const { draft } = state;
  const saved = settings.config;
  const set = (change: Partial<TagDraft>) => editor.edit(change);
  const showTextRule = flags.error !== null && (draft.text !== '' || flags.dirty) && flags.parsed === null;

  return (
    <div className="set-page tag-page">
      {state.review ? <Review editor={editor} guildId={guildId} /> : null}
      {moderated ? <p className="gs-alert">Тег отключила модерация площадки — включить его снова нельзя.</p> : null}
      <p className="set-hint">Создайте тег, который участники смогут носить рядом с именем. По нажатию на тег открывается профиль вашего сервера.</p>
      {!eligible ? <p className="gs-alert">Настройка тега доступна с первого уровня буста.</p> : <Switch label="Показывать тег сервера" desc="Участники смогут носить его рядом с именем — везде, где пишут." on={draft.enabled} disabled={off || (moderated && !draft.enabled)} onToggle={(enabled) => set({ enabled })} />}
      {flags.unknown ? (
        <div className="gs-alert" role="alert">
          <p>{state.error ?? 'Результат сохранения неизвестен. Проверьте сохранённый тег.'}</p>
          <div className="tag-row">
            <button type="button" className="gs-button" disabled={state.busy} onClick={() => void editor.load('verify')}>
              Проверить, что сохранилось
            </button>
            {state.pending ? (
              <button type="button" className="gs-button" disabled={state.busy} onClick={() => void editor.resend()}>
                Отправить ещё раз
              </button>
            ) : null}
          </div>
        </div>
      ) : null}
      {state.notice ? <p role="status">{state.notice}</p> : null}
      <Section title="Буквы тега">
        <label className="gs-field tag-letters" data-настройка="Буквы тега">
          <span className="tag-letters-box">
            <ServerTagMark inControl tag={draftMark(guildId, draft, level)} />
            <input
              value={draft.text}
              placeholder="ТЕГ"
              maxLength={4}
              disabled={off}
              aria-label="Буквы тега"
              aria-invalid={showTextRule ? true : undefined}
              onChange={(event) => set({ text: event.target.value.normalize('NFKC').toUpperCase() })}
            />
            <span className="gs-counter">{codePoints(draft.text.trim())}/4</span>
          </span>
          <span className="set-hint">От 1 до 4 букв или цифр. Буквы можно менять раз в 24 часа — после смены участники надевают тег заново. Значок и цвета меняются у всех сами.</span>
          {showTextRule ? (
            <span className="gs-error" role="alert">
              {flags.error}
            </span>
          ) : null}
          {state.renameAhead ? <span className="set-hint">Следующая смена букв — {renameLine(settings.renameAfter!)}.</span> : null}
        </label>
      </Section>
      <Section title="Значок" hint="Смена только значка не снимает тег с участников.">
        <IconPacks draft={draft} saved={saved?.icon ?? null} level={level} disabled={off} onPick={(icon) => set({ icon })} />
      </Section>
      <Section title="Цвет значка">
        <ColourTiles label="Цвет значка" icon={draft.icon} value={draft.color} nullLabel="Родные цвета значка" disabled={off} onPick={(color) => set(color === null ? { color, accent: null } : { color })} />
      </Section>
      {draft.color !== null ? (
        <Section title="Второй цвет значка" hint="Глаза, ободки и тени значка. «Авто» — тот же цвет, ближе к тексту.">
          <ColourTiles label="Второй цвет значка" icon={draft.icon} value={draft.accent} nullLabel="Авто" lockedLevel={index < GUILD_TAG_PERK_LEVELS.accent && saved?.accent !== draft.accent ? GUILD_TAG_PERK_LEVELS.accent : null} disabled={off} onPick={(accent) => set({ accent })} numbered />
        </Section>
      ) : null}
      <FontAndLetters guildId={guildId} draft={draft} saved={saved} level={level} disabled={off} onPick={set} />
      <TagPreview mark={draftMark(guildId, draft, level)} hidden={!sameLook(draft, level)} />
      {onDraftChange ? null : (
        <UnsavedBar open={flags.dirty || flags.unknown || state.review} тревога={guard.тревога} сохраняется={state.busy} отказ={state.error} saveDisabled={off || !flags.dirty || invalid} onSave={() => void editor.save()} onReset={() => void editor.load('reset')} />
      )}
    </div>
  );
}

/** Whether the level shows every decoration of the draft. */
function sameLook(draft: TagDraft, level: unknown): boolean {
  const look = guildTagLook(draft, level);
  return look.icon === draft.icon && (draft.color === null || look.accent === draft.accent) && look.letters === draft.letters && look.font === draft.font;
}

export function GuildTagPage({ guildId, allowed, onDraftChange }: GuildTagPageProps) {
  const editor = usePageEditor((may) => createTagEditor(guildId, запрос, may), allowed);
  return <Page editor={editor} guildId={guildId} allowed={allowed} onDraftChange={onDraftChange} />;
}
