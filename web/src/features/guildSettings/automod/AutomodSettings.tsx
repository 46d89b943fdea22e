// The server's word filter and protective actions, saved against the fingerprint of the rules the
// page loaded. The window's unsaved bar works through the handle; alone, the page shows its own.
import { useEffect, useId, useLayoutEffect, useMemo, useState } from 'react';
import { useStore } from 'zustand';
import { UnsavedBar } from '../../../kit/UnsavedBar';
import { запрос } from '../../../services/api/apiClient';
import { useSession } from '../../../services/session/useSession';
import { Section } from '../../settings';
import type { PageHandle } from '../guildPageTable';
import { ServerValues } from '../ServerValues';
import { useReportedDraft } from '../useReportedDraft';
import { automodFlags, createAutomodEditor, type AutomodEditor } from './automodEditor';
import { parseLines, type AutomodAnswer, type AutomodFormValues } from './automodForm';

export interface AutomodSettingsProps {
  guildId: string;
  allowed?: boolean;
  onDraftChange?: (handle: PageHandle | null) => void;
}

/** A line as a quoted string with invisible characters written out. */
export const visibleLine = (line: string): string => JSON.stringify(line).replace(/[\p{Cf}\p{Cc}\p{Zl}\p{Zp}\u00a0\u200b]/gu, (char) => `\\u${char.charCodeAt(0).toString(16).padStart(4, '0')}`);

function ListField({ label, rows, hint, value, error, count, limit, disabled, onChange }: { label: string; rows: number; hint: string; value: string; error?: string; count: number; limit: number; disabled: boolean; onChange: (text: string) => void }) {
  const id = useId();
  return (
    <label className="gs-field" data-настройка={label}>
      <span>{label}</span>
      <textarea rows={rows} value={value} disabled={disabled} aria-invalid={error ? true : undefined} aria-describedby={`${id}-hint`} onChange={(event) => onChange(event.target.value)} />
      <span id={`${id}-hint`} className={error ? 'gs-error' : 'set-hint'}>
        {error ?? hint}
      </span>
      <span className="gs-counter">
        {count} / {limit}
      </span>
    </label>
  );
}

function NumberField({ label, placeholder, hint, value, error, disabled, onChange }: { label: string; placeholder: string; hint: string; value: string; error?: string; disabled: boolean; onChange: (text: string) => void }) {
  return (
    <label className="gs-field" data-настройка={label}>
      <span>{label}</span>
      <input inputMode="numeric" value={value} placeholder={placeholder} disabled={disabled} aria-invalid={error ? true : undefined} onChange={(event) => onChange(event.target.value)} />
      <span className={error ? 'gs-error' : 'set-hint'} role={error ? 'alert' : undefined}>
        {error ?? hint}
      </span>
    </label>
  );
}

function Compared({ rules }: { rules: AutomodAnswer }) {
  return (
    <details className="gs-review">
      <summary>Сейчас на сервере</summary>
      <ServerValues
        rows={[
          ['Запрещённые слова', rules.words.length > 0 ? rules.words.join(', ') : 'Нет'],
          ['Словесные исключения', rules.allow.length > 0 ? rules.allow.join(', ') : 'Нет'],
          ['Предел упоминаний', rules.mentionLimit ?? 'Общий предел'],
          ['Тайм-аут за слово', rules.timeoutSecs === null ? 'Без тайм-аута' : `${rules.timeoutSecs} с`],
        ]}
      />
      <p className="set-hint">Это актуальные значения для сверки. Поля выше по-прежнему содержат ваш черновик.</p>
    </details>
  );
}

function Ignored({ server }: { server: AutomodAnswer }) {
  if (!server.ignored) return <p className="set-hint">Проверка строк сейчас недоступна. Фильтр не применяет шаблон со звёздочкой короче двух букв или цифр, строку из одних невидимых знаков и слишком длинную строку.</p>;
  const { words, allow } = server.ignored;
  if (words.length + allow.length === 0) return null;
  return (
    <div className="gs-alert">
      <p>Эти строки фильтр не применяет: шаблон со звёздочкой короче двух букв или цифр, строка из одних невидимых знаков или слишком длинная. Исправьте или удалите их.</p>
      {words.length > 0 ? <p>Запрещённые слова: {words.map(visibleLine).join(', ')}</p> : null}
      {allow.length > 0 ? <p>Словесные исключения: {allow.map(visibleLine).join(', ')}</p> : null}
    </div>
  );
}

function Page({ editor, allowed, onDraftChange }: { editor: AutomodEditor; allowed: boolean; onDraftChange?: (handle: PageHandle | null) => void }) {
  const state = useStore(editor);
  const flags = automodFlags(state);
  const actions = useMemo(() => ({ save: () => editor.save(), reset: () => void editor.refresh('reset') }), [editor]);
  const reported = { dirty: flags.dirty, busy: state.busy, unknown: state.unknown, conflict: state.conflict, invalid: flags.invalid, refusal: state.refusal };
  const guard = useReportedDraft(onDraftChange, flags.dirty || state.busy || state.unknown || state.conflict, reported, actions);

  if (state.phase === 'loading') {
    return (
      <div className="set-page" aria-busy="true">
        <p className="sr-only" role="status">
          Загрузка правил автомодерации…
        </p>
        <div className="gs-skeleton" />
        <div className="gs-skeleton" />
      </div>
    );
  }
  if (state.phase === 'failed' || !state.server || !state.form) {
    return (
      <div className="gs-alert" role="alert">
        <p>{state.failure}</p>
        <button type="button" className="gs-button" onClick={() => void editor.load()}>
          Повторить
        </button>
      </div>
    );
  }
  const { server, form } = state;
  const off = !allowed || state.busy;
  const set = (change: Partial<AutomodFormValues>) => editor.edit(change);
  return (
    <div className="set-page">
      {!allowed ? <p className="gs-alert">Право «Управлять сервером» больше недоступно. Черновик оставлен для просмотра.</p> : null}
      {state.unknown || state.conflict ? (
        <div className="gs-alert" role="alert">
          <p>{state.unknown ? 'Исход сохранения неизвестен. Черновик сохранён. Перед новой записью нажмите «Проверить сохранение» и сверьте правила на сервере.' : 'Другой управляющий изменил правила после вашей загрузки. Черновик оставлен. Сверьте актуальные значения перед новой записью или нажмите «Сброс», чтобы принять их.'}</p>
          <button type="button" className="gs-button" disabled={state.busy} onClick={() => void editor.refresh('verify')}>
            {state.unknown ? 'Проверить сохранение' : 'Сверить изменения'}
          </button>
        </div>
      ) : null}
      {state.message ? (
        <p className="set-status" role="status">
          {state.message}
        </p>
      ) : null}
      {state.compared ? <Compared rules={state.compared} /> : null}
      <Section title="Фильтр слов" hint="Сообщение с совпадением не отправляется. Управляющие сервером обходят фильтр.">
        <Ignored server={server} />
        <ListField
          label="Запрещённые слова"
          rows={7}
          hint={`По одному слову или шаблону на строку: слово, начало*, *конец, *часть*. В шаблоне — не меньше двух букв или цифр. Регулярные выражения не поддерживаются. До ${server.limits.length} знаков в строке.`}
          value={form.words}
          error={flags.errors.words}
          count={parseLines(form.words).length}
          limit={server.limits.words}
          disabled={off}
          onChange={(words) => set({ words })}
        />
        <ListField
          label="Словесные исключения"
          rows={4}
          hint={`Слова и шаблоны, которые фильтр должен пропускать. Это исключения текста, а не участников или каналов. До ${server.limits.length} знаков в строке.`}
          value={form.allow}
          error={flags.errors.allow}
          count={parseLines(form.allow).length}
          limit={server.limits.allow}
          disabled={off}
          onChange={(allow) => set({ allow })}
        />
      </Section>
      <Section title="Действия защиты">
        <NumberField
          label="Предел упоминаний в сообщении"
          placeholder="Общий предел"
          hint="Пусто — общий предел. Настройка не отменяет ограничения продукта: до 20 прямых упоминаний людей и 4 ролей."
          value={form.mentionLimit}
          error={flags.errors.mentionLimit}
          disabled={off}
          onChange={(mentionLimit) => set({ mentionLimit })}
        />
        <NumberField
          label="Тайм-аут за запрещённое слово, в секундах"
          placeholder="Без тайм-аута"
          hint="Пусто — только блокировать сообщение. От 60 секунд до недели; старшинство и защищённые права участников учитываются."
          value={form.timeoutSecs}
          error={flags.errors.timeoutSecs}
          disabled={off}
          onChange={(timeoutSecs) => set({ timeoutSecs })}
        />
      </Section>
      {onDraftChange ? null : (
        <UnsavedBar
          open={flags.dirty || state.busy || state.unknown || state.conflict}
          тревога={guard.тревога}
          сохраняется={state.busy}
          отказ={state.refusal}
          saveDisabled={flags.invalid || state.unknown || state.conflict}
          onReset={() => void editor.refresh('reset')}
          onSave={() => void editor.save()}
        />
      )}
    </div>
  );
}

export function AutomodSettings({ guildId, allowed = true, onDraftChange }: AutomodSettingsProps) {
  const me = useSession((state) => state.user?.steamId64 ?? '');
  return <Keyed key={`${me}|${guildId}`} guildId={guildId} allowed={allowed} onDraftChange={onDraftChange} />;
}

function Keyed({ guildId, allowed, onDraftChange }: Required<Pick<AutomodSettingsProps, 'guildId' | 'allowed'>> & Pick<AutomodSettingsProps, 'onDraftChange'>) {
  // The editor reads the right as it stands when a change or a save starts.
  const [box] = useState(() => {
    let now = allowed;
    return { editor: createAutomodEditor(guildId, запрос, () => now), follow: (value: boolean) => void (now = value) };
  });
  const editor = box.editor;
  useLayoutEffect(() => box.follow(allowed));
  useEffect(() => {
    void editor.load();
    return () => editor.retire();
  }, [editor]);
  return <Page editor={editor} allowed={allowed} onDraftChange={onDraftChange} />;
}
