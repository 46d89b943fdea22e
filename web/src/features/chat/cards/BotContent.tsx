// What a bot adds to a message: its cards (a stripe of colour, title, description, named fields)
// and its controls, drawn as disabled buttons with their labels until the controls module runs them.
import type { z } from 'zod';
import type { botCardInput, botComponentInput } from '../../../shared/wire/bots';
import './cards.css';

type BotCard = z.infer<typeof botCardInput>;
type BotComponent = z.infer<typeof botComponentInput>;

const COLOUR = /^#[0-9a-f]{6}$/i;

/** `withColour`: review screens also name each card's colour. */
export function BotCards({ cards, withColour = false }: { cards: readonly BotCard[]; withColour?: boolean }) {
  if (cards.length === 0) return null;
  return (
    <div className="bot-cards">
      {cards.map((card, index) => (
        <article key={index} className="bot-card" style={card.color && COLOUR.test(card.color) ? { ['--bot-stripe' as string]: card.color } : undefined} data-striped={card.color ? '' : undefined}>
          {card.title ? <h4>{card.title}</h4> : null}
          {card.description ? <p>{card.description}</p> : null}
          {withColour && card.color ? <p className="bot-card-colour">{`Цвет: ${card.color}`}</p> : null}
          {card.fields && card.fields.length > 0 ? (
            <dl>
              {card.fields.map((field, at) => (
                <div key={at}>
                  <dt>{field.name}</dt>
                  <dd>{field.value}</dd>
                </div>
              ))}
            </dl>
          ) : null}
        </article>
      ))}
    </div>
  );
}

export function BotControlsAtRest({ components }: { components: readonly BotComponent[] }) {
  if (components.length === 0) return null;
  return (
    <div className="bot-controls" aria-hidden="true">
      {components.map((component) => (
        <button key={component.id} type="button" className="bot-control" data-style={component.type === 'button' ? (component.style ?? 'secondary') : 'secondary'} disabled tabIndex={-1}>
          {component.label}
        </button>
      ))}
    </div>
  );
}
