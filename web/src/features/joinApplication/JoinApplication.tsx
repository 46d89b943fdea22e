// "Заявка на вступление": a server's application form, the state of one's own request, and sending
// or withdrawing it.
import { useEffect, useRef, useState } from 'react';
import { Modal } from '../../kit/Modal';
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { текстКодаОтказа, текстНеЗагрузилось, человечноеОжидание } from '../../services/refusals/refusalTexts';
import { captureSessionOwner } from '../../services/session/useSession';
import { JOIN_LIMITS } from '../../shared/limits';
import { readJoinForm, type JoinApplicationForm } from '../../shared/wire/guildJoin';
import * as store from '../../store';
import { applicationBody, formErrors, MISSING_RULES, RULES_FIELD, toggleChoice, withoutField, type Answers } from './applicationForm';
import './joinApplication.css';
import { resolveApiUrlMaybe } from '../../services/api/serviceOrigins';

const GONE = 'Этот сервер сейчас не принимает заявки по этой ссылке, или его больше нет. Попросите новое приглашение у того, кто дал ссылку.';
const INVALID = 'Ответ не подошёл: проверьте, что он не пустой и не слишком длинный.';
const SENT_AT = new Intl.DateTimeFormat('ru-RU', { day: 'numeric', month: 'long', hour: '2-digit', minute: '2-digit' });

type Phase =
  | { kind: 'loading' }
  | { kind: 'gone' }
  | { kind: 'error'; text: string }
  | { kind: 'member'; name: string; icon: string | null }
  | { kind: 'form'; form: JoinApplicationForm };

async function readForm(path: string, code: string | null): Promise<Phase> {
  const outcome = await запрос(`${path}/join-form${code ? `?code=${encodeURIComponent(code)}` : ''}`, { cache: 'no-store' });
  const body = outcome.ok ? await outcome.json().catch(() => null) : null;
  if (outcome.status === 404) return { kind: 'gone' };
  if (!outcome.ok) return { kind: 'error', text: failure(outcome) };
  const read = readJoinForm(body);
  if (!read) return { kind: 'error', text: 'Форма заявки пришла пустой. Закройте окно и откройте ссылку снова.' };
  return read.member ? { kind: 'member', name: read.name, icon: read.icon } : { kind: 'form', form: read.form };
}

const failure = (outcome: RequestOutcome) => текстНеЗагрузилось(outcome.ok ? { ...outcome, status: 200 } : outcome);
const sentAt = (text: string) => (Number.isFinite(Date.parse(text)) ? SENT_AT.format(new Date(text)) : 'недавно');

function Head({ name, icon, member }: { name: string; icon: string | null; member: boolean }) {
  return (
    <header className="ja-head">
      {icon ? <img className="ja-icon" src={resolveApiUrlMaybe(icon)} alt="" /> : <span className="ja-icon ja-letter">{name.slice(0, 1)}</span>}
      <span>
        <strong>{name}</strong>
        <span className="ja-lead">{member ? 'Вы уже на этом сервере.' : 'Сюда вступают по заявке: её рассмотрят управляющие сервера.'}</span>
      </span>
    </header>
  );
}

export function JoinApplication({ guildId, code, onClose }: { guildId: string; code: string | null; onClose: () => void }) {
  const [phase, setPhase] = useState<Phase>({ kind: 'loading' });
  const [acceptRules, setAcceptRules] = useState(false);
  const [answers, setAnswers] = useState<Answers>({});
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [note, setNote] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const owner = useRef(captureSessionOwner());
  const path = `/api/guilds/${encodeURIComponent(guildId)}`;

  const [reads, setReads] = useState(0);
  const load = () => setReads((count) => count + 1);
  useEffect(() => {
    let alive = true;
    void readForm(path, code).then((next) => alive && owner.current() && setPhase(next));
    return () => {
      alive = false;
    };
  }, [path, code, reads]);

  const answer = (id: string, value: Answers[string]) => {
    setAnswers((before) => ({ ...before, [id]: value }));
    setErrors((before) => withoutField(before, id));
  };
  const openGuild = async () => {
    await store.loadGuilds();
    await store.selectGuild(guildId);
    onClose();
  };

  const send = async (form: JoinApplicationForm) => {
    if (busy) return;
    const found = formErrors(form, acceptRules, answers);
    setErrors(found);
    setNote(null);
    const first = Object.keys(found)[0];
    if (first) return box.current?.querySelector<HTMLElement>(`[data-field="${first}"] input, [data-field="${first}"] textarea`)?.focus();
    setBusy(true);
    const outcome = await запрос(`${path}/join-requests`, { method: 'POST', body: JSON.stringify(applicationBody(form, acceptRules, answers, code)), headers: { 'content-type': 'application/json' } });
    setBusy(false);
    if (!owner.current()) return;
    if (outcome.ok) return load();
    const error = outcome.отказ?.error;
    const field = outcome.отказ?.field;
    if (error === 'join-request-invalid' && typeof field === 'string') return setErrors({ [field]: INVALID });
    if (error === 'join-request-rules') return setErrors({ [RULES_FIELD]: MISSING_RULES });
    if (error === 'already-member') return void openGuild();
    if (error === 'join-request-not-needed' && code) {
      if (await store.join(code)) onClose();
      return;
    }
    if (outcome.status === 404) return setPhase({ kind: 'gone' });
    const byCode = outcome.status === 429 && error !== 'join-request-cooldown' ? null : текстКодаОтказа(outcome.отказ);
    setNote(byCode ?? failure(outcome));
  };

  const withdraw = async () => {
    setBusy(true);
    const outcome = await запрос(`${path}/join-requests/mine`, { method: 'DELETE' });
    setBusy(false);
    if (!owner.current()) return;
    if (outcome.ok) load();
    else setNote(failure(outcome));
  };

  let body;
  let footer = null;
  if (phase.kind === 'loading') {
    body = (
      <div className="ja-placeholders" role="status" aria-label="Загружаем форму заявки">
        <span />
        <span />
        <span />
      </div>
    );
  } else if (phase.kind === 'gone' || phase.kind === 'error') {
    body = <p className="ja-text">{phase.kind === 'gone' ? GONE : phase.text}</p>;
    footer = (
      <button type="button" className="ja-button primary" onClick={onClose}>
        Понятно
      </button>
    );
  } else if (phase.kind === 'member') {
    body = <Head name={phase.name} icon={phase.icon} member />;
    footer = (
      <button type="button" className="ja-button primary" onClick={() => void openGuild()}>
        Открыть сервер
      </button>
    );
  } else {
    const { form } = phase;
    const request = form.request;
    const waiting = request?.status === 'rejected' && request.retryAfterMs > 0;
    const open = request?.status !== 'pending' && !waiting;
    body = (
      <>
        <Head name={form.name} icon={form.icon} member={false} />
        {request?.status === 'pending' && (
          <section className="ja-state">
            <strong>Заявка на рассмотрении</strong>
            <p>Отправлена {sentAt(request.createdAt)}. Когда её рассмотрят, придёт уведомление, а сервер сам появится в списке.</p>
          </section>
        )}
        {request?.status === 'rejected' && (
          <section className="ja-state rejected">
            <strong>Заявку отклонили</strong>
            {request.reason && <p>«{request.reason}»</p>}
            <p>{waiting ? `Подать заявку снова можно через ${человечноеОжидание(request.retryAfterMs)}.` : 'Можно подать заявку снова — ответы ниже.'}</p>
          </section>
        )}
        {open && (
          <>
            {form.rules.length > 0 && (
              <section className="ja-rules" data-field={RULES_FIELD}>
                <h3>Правила сервера</h3>
                <ol>
                  {form.rules.map((rule, index) => (
                    <li key={index}>{rule}</li>
                  ))}
                </ol>
                <label className="ja-check">
                  <input type="checkbox" checked={acceptRules} onChange={(event) => (setAcceptRules(event.target.checked), setErrors((before) => withoutField(before, RULES_FIELD)))} />
                  Я прочитал(а) правила и принимаю их
                </label>
                {errors[RULES_FIELD] && <p className="ja-error">{errors[RULES_FIELD]}</p>}
              </section>
            )}
            {form.questions.map((question) => {
              const value = answers[question.id];
              const limit = question.kind === 'paragraph' ? JOIN_LIMITS.paragraphAnswer : JOIN_LIMITS.shortAnswer;
              return (
                <fieldset key={question.id} className="ja-question" data-field={question.id}>
                  <legend>
                    {question.prompt}
                    {question.required ? ' *' : <span className="ja-optional"> (необязательно)</span>}
                  </legend>
                  {question.kind === 'choice' ? (
                    <>
                      {question.multi && <p className="ja-hint">Можно выбрать несколько.</p>}
                      {question.choices.map((choice, index) => {
                        const chosen = Array.isArray(value) ? value : [];
                        return (
                          <label key={index} className="ja-check">
                            <input
                              type={question.multi ? 'checkbox' : 'radio'}
                              name={`ja-${question.id}`}
                              checked={chosen.includes(index)}
                              onChange={() => answer(question.id, toggleChoice(chosen, index, question.multi))}
                            />
                            {choice}
                          </label>
                        );
                      })}
                    </>
                  ) : (
                    <>
                      {question.kind === 'paragraph' ? (
                        <textarea rows={4} maxLength={limit} aria-label={question.prompt} value={typeof value === 'string' ? value : ''} onChange={(event) => answer(question.id, event.target.value)} />
                      ) : (
                        <input maxLength={limit} aria-label={question.prompt} value={typeof value === 'string' ? value : ''} onChange={(event) => answer(question.id, event.target.value)} />
                      )}
                      <span className="ja-counter">
                        {typeof value === 'string' ? value.length : 0}/{limit}
                      </span>
                    </>
                  )}
                  {errors[question.id] && <p className="ja-error">{errors[question.id]}</p>}
                </fieldset>
              );
            })}
            {form.rules.length === 0 && form.questions.length === 0 && <p className="ja-text">Владелец не задал вопросов — достаточно отправить заявку.</p>}
            <p className="ja-hint">Управляющие увидят ваше имя, возраст аккаунта и ответы. После одобрения ваше имя, состояние и игра станут видны участникам сервера.</p>
          </>
        )}
        {note && (
          <p className="ja-error" role="alert">
            {note}
          </p>
        )}
      </>
    );
    footer =
      request?.status === 'pending' ? (
        <>
          <button type="button" className="ja-button" disabled={busy} onClick={() => void withdraw()}>
            Отозвать заявку
          </button>
          <button type="button" className="ja-button primary" onClick={onClose}>
            Готово
          </button>
        </>
      ) : open ? (
        <>
          <button type="button" className="ja-button" onClick={onClose}>
            Не сейчас
          </button>
          <button type="button" className="ja-button primary" disabled={busy} onClick={() => void send(form)}>
            Отправить заявку
          </button>
        </>
      ) : (
        <button type="button" className="ja-button primary" onClick={onClose}>
          Понятно
        </button>
      );
  }

  return (
    <Modal title="Заявка на вступление" onClose={onClose} footer={footer}>
      <div ref={box} className="ja-body">
        {body}
      </div>
    </Modal>
  );
}
