// "Снять оформление": the operator checks the parts of a profile that must go, may give a
// replacement name, login or picture, writes the reason the person will read, and may close
// changing the looks for a while.
import { useRef, useState } from 'react';
import { z } from 'zod';
import { запрос } from '../../../services/api/apiClient';
import { текстКодаОтказа, текстНеЗагрузилось } from '../../../services/refusals/refusalTexts';
import { isUploadFail, uploadImage, uploadRefusalText } from '../../../store';
import { consoleToast } from '../consoleActions';
import type { UserDetail } from '../consoleWire';
import { BAD_DATA_TEXT } from '../useConsoleRead';
import { EMPTY_STRIP, LOOK_BANS, loginRefusal, offeredParts, replacesSomething, stripBlocker, stripBody, stripHint, stripResultLine, type StripForm, type StripPart } from './stripRules';

const PICTURE_TYPES = 'image/png,image/jpeg,image/webp';
const answerSchema = z.object({ снято: z.array(z.string()), имя: z.string().optional(), логин: z.string().optional(), наказание: z.object({ дней: z.number().int().positive() }).optional() });

function AvatarReplacement({ form, set, onFailure }: { form: StripForm; set: (next: Partial<StripForm>) => void; onFailure: (text: string) => void }) {
  const input = useRef<HTMLInputElement>(null);
  const take = async (file: File | undefined) => {
    if (!file) return;
    set({ uploading: true });
    const answer = await uploadImage(file, 'лицо');
    if (isUploadFail(answer)) {
      set({ uploading: false });
      return onFailure(`Картинка не загрузилась. ${uploadRefusalText(answer, false)}`);
    }
    if (typeof answer.url !== 'string') {
      set({ uploading: false });
      return onFailure(`Картинка не загрузилась. ${BAD_DATA_TEXT}`);
    }
    set({ uploading: false, avatar: answer.url });
  };
  return (
    <div className="admin-actions">
      <button type="button" className="admin-button" disabled={form.uploading} onClick={() => input.current?.click()}>
        {form.uploading ? 'Загружаю…' : form.avatar ? 'Другой файл' : 'Поставить свой файл'}
      </button>
      {form.avatar ? (
        <button type="button" className="admin-link" onClick={() => set({ avatar: null })}>
          Без файла — просто убрать
        </button>
      ) : (
        <span className="admin-muted">Без файла аватар просто уберётся.</span>
      )}
      <input
        ref={input}
        type="file"
        hidden
        accept={PICTURE_TYPES}
        aria-label="Файл аватара"
        onChange={(event) => {
          void take(event.target.files?.[0]);
          event.target.value = '';
        }}
      />
    </div>
  );
}

export function StripIdentity({ user, onClose, onDone }: { user: UserDetail; onClose: () => void; onDone: () => void }) {
  const [form, setForm] = useState<StripForm>(EMPTY_STRIP);
  const [sending, setSending] = useState(false);
  const [line, setLine] = useState<{ text: string; bad: boolean } | null>(null);
  const set = (next: Partial<StripForm>) => setForm((old) => ({ ...old, ...next }));
  const toggle = (key: StripPart, on: boolean) => set({ parts: on ? [...form.parts, key] : form.parts.filter((part) => part !== key) });
  const blocker = stripBlocker(form);
  const loginError = loginRefusal(form);

  const submit = async () => {
    if (blocker !== null || sending) return;
    setSending(true);
    setLine(null);
    const replaced = replacesSomething(form);
    const outcome = await запрос(`/api/admin/users/${encodeURIComponent(user.steamId64)}/strip-identity`, { method: 'POST', body: JSON.stringify(stripBody(form)) }, { retry: false });
    setSending(false);
    if (outcome.status === 0) return setLine({ text: 'Сеть недоступна.', bad: true });
    if (!outcome.ok) return setLine({ text: `Не получилось. ${текстКодаОтказа(outcome.отказ) ?? текстНеЗагрузилось(outcome)}`, bad: true });
    const answer = answerSchema.safeParse(await outcome.json());
    if (!answer.success) {
      setLine({ text: BAD_DATA_TEXT, bad: true });
      return onDone();
    }
    const text = stripResultLine(answer.data, replaced);
    setLine({ text, bad: false });
    consoleToast(`strip-${Date.now()}`, 'Админка', text, 'оформление профиля');
    setForm(EMPTY_STRIP);
    onDone();
  };

  return (
    <section aria-label="Снять оформление" className="admin-panel">
      <h4>Снять оформление</h4>
      {offeredParts(user).map(([key, label]) => (
        <div key={key} className="admin-strip-part">
          <label className="admin-check">
            <input type="checkbox" checked={form.parts.includes(key)} onChange={(event) => toggle(key, event.target.checked)} /> {label}
          </label>
          {key === 'name' && form.parts.includes('name') ? (
            <label className="admin-field">
              Новое имя — пусто: quorinuser с номером
              <input value={form.name} maxLength={32} onChange={(event) => set({ name: event.target.value })} />
            </label>
          ) : null}
          {key === 'username' && form.parts.includes('username') ? (
            <label className="admin-field">
              Новый логин — пусто: quorinuser с номером. Сейчас: {user.username}
              <input value={form.login} maxLength={32} aria-invalid={loginError !== null} onChange={(event) => set({ login: event.target.value })} />
              {loginError !== null ? <span className="admin-error">{loginError}</span> : null}
            </label>
          ) : null}
          {key === 'avatar' && form.parts.includes('avatar') ? <AvatarReplacement form={form} set={set} onFailure={(text) => setLine({ text, bad: true })} /> : null}
        </div>
      ))}
      <label className="admin-field">
        Причина — её прочитает человек
        <textarea className="admin-reason" rows={2} maxLength={200} value={form.reason} onChange={(event) => set({ reason: event.target.value })} />
      </label>
      <label className="admin-field">
        Запретить менять оформление
        <select value={form.banDays} onChange={(event) => set({ banDays: Number(event.target.value) })}>
          {LOOK_BANS.map(([label, days]) => (
            <option key={days} value={days}>
              {label}
            </option>
          ))}
        </select>
      </label>
      <p className="admin-muted">{stripHint(form, user)}</p>
      <div className="admin-actions">
        <button type="button" className="admin-button danger" disabled={blocker !== null || sending} title={blocker ?? undefined} onClick={() => void submit()}>
          {sending ? 'Сохраняю…' : replacesSomething(form) ? 'Сохранить' : 'Снять'}
        </button>
        <button type="button" className="admin-button" disabled={sending} onClick={onClose}>
          Отмена
        </button>
        {blocker !== null ? <span className="admin-muted">{blocker}</span> : null}
      </div>
      {line ? (
        <p className={line.bad ? 'admin-error' : 'admin-note'} role="status">
          {line.text}
        </p>
      ) : null}
    </section>
  );
}
