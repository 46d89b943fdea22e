// The first steps in place of a new server's first channel: a head that counts what is left with a
// ring, then each step with its hint, the next one marked and the done ones ticked and spent.
import { CaretRight, Check, ChatText, IdentificationBadge, Image, Lightning, UserPlus, type Icon } from '@phosphor-icons/react';
import { useId } from 'react';
import { openChannelSettings } from '../../window/channelSettingsOpen';
import { openInvite } from '../../window/guildWindows';
import { useGuildSettingsOpen } from '../../window/guildSettingsOpen';
import * as store from '../../store';
import { stepsLeftText, type FirstStep, type FirstStepId } from './firstSteps';
import { hideFirstSteps } from './hideFirstSteps';
import './firstSteps.css';

const MARKS: Record<FirstStepId, Icon> = { icon: Image, invite: UserPlus, topic: ChatText, role: IdentificationBadge, boost: Lightning };
const RING_RADIUS = 26;
const RING_LENGTH = 2 * Math.PI * RING_RADIUS;

function takeStep(step: FirstStepId, guildId: string, channelId: string): void {
  if (step === 'icon') useGuildSettingsOpen.setState({ guildId, section: 'overview' });
  else if (step === 'invite') openInvite(guildId);
  else if (step === 'topic') openChannelSettings(channelId, 'topic');
  else if (step === 'role') useGuildSettingsOpen.setState({ guildId, section: 'roles' });
  else store.openBoosts(guildId);
}

function Ring({ done, total }: { done: number; total: number }) {
  return (
    <div className="first-steps-ring" aria-hidden="true">
      <svg viewBox="0 0 64 64" width="64" height="64">
        <circle className="first-steps-ring-track" cx="32" cy="32" r={RING_RADIUS} />
        <circle className="first-steps-ring-done" cx="32" cy="32" r={RING_RADIUS} strokeDasharray={`${(done / total) * RING_LENGTH} ${RING_LENGTH}`} />
      </svg>
      <span>
        {done}/{total}
      </span>
    </div>
  );
}

export function FirstStepsPanel({ guildId, guildName, channelId, steps }: { guildId: string; guildName: string; channelId: string; steps: readonly FirstStep[] }) {
  const titleId = useId();
  const done = steps.filter((step) => step.done).length;
  const next = steps.find((step) => !step.done)?.id;
  return (
    <section className="first-steps" aria-labelledby={titleId}>
      <div className="first-steps-card">
        <header className="first-steps-head">
          <Ring done={done} total={steps.length} />
          <div className="first-steps-words">
            <p className="first-steps-kicker">Добро пожаловать на сервер</p>
            <h2 id={titleId}>{guildName}</h2>
            <p>Подготовьте сервер к встрече участников. {stepsLeftText(steps.length - done)}</p>
          </div>
        </header>
        <ol className="first-steps-list">
          {steps.map((step) => {
            const Mark = MARKS[step.id];
            return (
              <li key={step.id}>
                <button
                  type="button"
                  className="first-step"
                  disabled={step.done}
                  data-done={step.done ? 'true' : undefined}
                  data-next={step.id === next ? 'true' : undefined}
                  aria-current={step.id === next ? 'step' : undefined}
                  onClick={() => takeStep(step.id, guildId, channelId)}
                >
                  <span className="first-step-mark" aria-hidden="true">
                    {step.done ? <Check size={18} weight="bold" /> : <Mark size={18} />}
                  </span>
                  <span className="first-step-words">
                    <strong>{step.title}</strong>
                    <span>{step.hint}</span>
                  </span>
                  {step.done ? <span className="sr-only">Сделано</span> : <CaretRight className="first-step-go" size={16} aria-hidden="true" />}
                </button>
              </li>
            );
          })}
        </ol>
        <button type="button" className="link-button first-steps-hide" onClick={() => void hideFirstSteps(guildId)}>
          Скрыть подсказку
        </button>
      </div>
    </section>
  );
}
