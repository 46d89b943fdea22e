// "Добро пожаловать на «…»": after joining, first the server's rules to accept, then the questions
// whose answers give roles.
import { useEffect, useRef, useState } from 'react';
import { Modal } from '../../kit/Modal';
import { Avatar } from '../../kit/Avatar';
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { текстКодаОтказа, текстНеЗагрузилось } from '../../services/refusals/refusalTexts';
import { captureSessionOwner } from '../../services/session/useSession';
import * as store from '../../store';
import { MISSING, readWelcome, toggleOption, unanswered, type Answers, type Welcome } from './welcomeForm';
import './discovery.css';

type Phase = { kind: 'loading' } | { kind: 'failed'; text: string } | { kind: 'rules'; welcome: Welcome } | { kind: 'questions'; welcome: Welcome };

const json = (body: unknown): RequestInit => ({ method: 'POST', body: JSON.stringify(body), headers: { 'content-type': 'application/json' } });
const refusalOf = (outcome: RequestOutcome) => (outcome.status === 429 ? null : текстКодаОтказа(outcome.отказ)) ?? текстНеЗагрузилось(outcome);

export function GuildWelcome({ guildId, onClose }: { guildId: string; onClose: () => void }) {
  const [phase, setPhase] = useState<Phase>({ kind: 'loading' });
  const [answers, setAnswers] = useState<Answers>({});
  const [missing, setMissing] = useState<string[]>([]);
  const [note, setNote] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const owner = useRef(captureSessionOwner());
  const path = `/api/guilds/${encodeURIComponent(guildId)}`;

  useEffect(() => {
    let alive = true;
    void (async () => {
      const outcome = await запрос(`${path}/join-form`, { cache: 'no-store' });
      const read = outcome.ok ? readWelcome(await outcome.json().catch(() => null)) : null;
      if (!alive || !owner.current()) return;
      if (outcome.status === 404 || read === 'nothing') return onClose();
      if (!outcome.ok || !read) return setPhase({ kind: 'failed', text: outcome.ok ? 'Не удалось загрузить данные. Попробуйте ещё раз.' : refusalOf(outcome) });
      setPhase({ kind: read.rules.length > 0 ? 'rules' : 'questions', welcome: read });
    })();
    return () => {
      alive = false;
    };
  }, [path, onClose]);

  const accept = async (welcome: Welcome) => {
    if (busy) return;
    setBusy(true);
    setNote(null);
    const outcome = await запрос(`${path}/rules/accept`, { method: 'POST' });
    setBusy(false);
    if (!owner.current()) return;
    if (!outcome.ok) return setNote(refusalOf(outcome));
    store.правилаПриняты();
    if (welcome.questions.length === 0) return onClose();
    setPhase({ kind: 'questions', welcome });
  };

  const finish = async (welcome: Welcome) => {
    if (busy) return;
    const left = unanswered(welcome.questions, answers);
    setMissing(left);
    setNote(null);
    if (left.length > 0) return;
    setBusy(true);
    const outcome = await запрос(`${path}/onboarding`, json({ answers }));
    setBusy(false);
    if (!owner.current()) return;
    if (outcome.ok) return onClose();
    const field = outcome.отказ?.field;
    if (outcome.отказ?.error === 'onboarding-required' && typeof field === 'string') return setMissing([field]);
    setNote(refusalOf(outcome));
  };

  const pick = (question: Welcome['questions'][number], optionId: string) => {
    setAnswers((before) => toggleOption(before, question, optionId));
    setMissing((before) => before.filter((id) => id !== question.id));
  };

  let body;
  let footer;
  let title = 'Добро пожаловать';
  if (phase.kind === 'loading') {
    body = <div className="sd-card sd-placeholder sd-welcome-wait" role="status" aria-label="Загружаем приветствие сервера" />;
  } else if (phase.kind === 'failed') {
    body = (
      <p className="sd-refusal" role="alert">
        {phase.text}
      </p>
    );
    footer = (
      <button type="button" className="sd-button" onClick={onClose}>
        Закрыть
      </button>
    );
  } else {
    const { welcome } = phase;
    title = `Добро пожаловать на «${welcome.name}»`;
    const noteLine = note ? (
      <p className="sd-refusal" role="alert">
        {note}
      </p>
    ) : null;
    if (phase.kind === 'rules') {
      body = (
        <div className="sd-welcome">
          <div className="sd-welcome-head">
            <Avatar name={welcome.name} seed={guildId} src={welcome.icon} size={48} />
            <strong>{welcome.name}</strong>
          </div>
          <p className="sd-lead">Прежде чем писать здесь, примите правила сервера.</p>
          <section className="sd-rules" aria-labelledby="sd-rules-title">
            <h3 id="sd-rules-title">Правила сервера</h3>
            <ol>
              {welcome.rules.map((rule, index) => (
                <li key={index}>{rule}</li>
              ))}
            </ol>
          </section>
          {noteLine}
        </div>
      );
      footer = (
        <>
          <button type="button" className="sd-button" onClick={onClose}>
            Позже
          </button>
          <button type="button" className="sd-button primary" disabled={busy} aria-busy={busy || undefined} onClick={() => void accept(welcome)}>
            Принимаю правила
          </button>
        </>
      );
    } else {
      const skippable = welcome.questions.every((question) => !question.required);
      body = (
        <div className="sd-welcome">
          <p className="sd-lead">Ответы выдадут подходящие роли — а с ними откроются нужные каналы.</p>
          {welcome.questions.map((question) => {
            const chosen = answers[question.id] ?? [];
            return (
              <fieldset key={question.id} className="sd-question" data-field={question.id}>
                <legend>
                  {question.prompt}
                  <span className="sd-optional">{question.required ? ' *' : ' · необязательно'}</span>
                </legend>
                {question.multi ? <p className="sd-hint">Можно выбрать несколько.</p> : null}
                <div className="sd-chips">
                  {question.options.map((option) => (
                    <button key={option.id} type="button" className="sd-chip" aria-pressed={chosen.includes(option.id)} onClick={() => pick(question, option.id)}>
                      {option.label}
                    </button>
                  ))}
                </div>
                {missing.includes(question.id) ? <p className="sd-refusal">{MISSING}</p> : null}
              </fieldset>
            );
          })}
          {noteLine}
        </div>
      );
      footer = (
        <>
          {skippable ? (
            <button type="button" className="sd-button" onClick={onClose}>
              Пропустить
            </button>
          ) : null}
          <button type="button" className="sd-button primary" disabled={busy} aria-busy={busy || undefined} onClick={() => void finish(welcome)}>
            Готово
          </button>
        </>
      );
    }
  }

  return (
    <Modal title={title} onClose={onClose} footer={footer}>
      {body}
    </Modal>
  );
}
