// A bot's or a webhook's message drawn for review: who sent it, the text, the cards with their
// colours, and every control spelled out (kind, label, id, style, options, form fields) with
// nothing live to press.
import type { z } from 'zod';
import type { botComponentInput, botMessageInput } from '../../../shared/wire/bots';
import { Markdown } from '../markdown';
import { BotCards } from './BotContent';
import './cards.css';

type BotBody = z.infer<typeof botMessageInput>;
type BotComponent = z.infer<typeof botComponentInput>;

const KINDS = { button: 'Кнопка', select: 'Выбор', form: 'Форма' } as const;
const STYLES = { primary: 'Основная', secondary: 'Обычная', danger: 'Опасное действие' } as const;

/** The one-line summary of a control. */
export function controlSummary(component: BotComponent): string {
  const disabled = component.type === 'button' && component.disabled ? ' · отключена' : '';
  return `${KINDS[component.type]}: ${component.label}${disabled}`;
}

function ControlReview({ component }: { component: BotComponent }) {
  return (
    <li className="bot-review-control">
      <strong>{controlSummary(component)}</strong>
      <span>{`ID элемента: ${component.id}`}</span>
      {component.type === 'button' ? <span>{`Оформление: ${STYLES[component.style]}`}</span> : null}
      {component.type === 'select' ? (
        <ul>
          {component.options.map((option) => (
            <li key={option.value}>{`${option.label} · значение ${option.value}`}</li>
          ))}
        </ul>
      ) : null}
      {component.type === 'form' ? (
        <ul>
          {component.fields.map((field) => (
            <li key={field.id}>
              {field.label} <span>{`ID: ${field.id}`}</span> <span>{`${field.required ? 'Обязательное' : 'Необязательное'} поле, до ${field.maxLength} символов.`}</span>
            </li>
          ))}
        </ul>
      ) : null}
    </li>
  );
}

export function BotBodyReview({ viaWebhook, displayName, body }: { viaWebhook: boolean; displayName: string; body: BotBody }) {
  return (
    <div className="bot-review">
      <p className="bot-review-head">
        <span className="msg-bot-tag">{viaWebhook ? 'Через вебхук' : 'Бот'}</span> · <strong>{displayName}</strong>
      </p>
      {body.content ? (
        <div className="msg-text">
          <Markdown content={body.content} />
        </div>
      ) : null}
      <BotCards cards={body.cards} withColour />
      {body.components.length > 0 ? (
        <ul className="bot-review-controls">
          {body.components.map((component) => (
            <ControlReview key={component.id} component={component} />
          ))}
        </ul>
      ) : null}
    </div>
  );
}
