// Questions and answers as collapsible items, the question as each item's summary.
import { publicTypeset } from './publicText';
import { RichText } from './RichText';
import type { Question } from './landingQuestions';

export function Questions({ items }: { items: readonly Question[] }) {
  return (
    <div className="lp-faq-list">
      {items.map((item) => (
        <details key={item.question} className="lp-faq-item">
          <summary>{publicTypeset(item.question)}</summary>
          <p>
            <RichText text={item.answer} />
          </p>
        </details>
      ))}
    </div>
  );
}
