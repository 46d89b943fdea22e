import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { botMessageInput } from '../../../shared/wire/bots';
import { BotBodyReview } from '../cards/BotBodyReview';
import { BotCards, BotControlsAtRest } from '../cards/BotContent';
import { Markdown } from '../markdown';

afterEach(cleanup);

const HOSTILE = '<img src=x onerror="alert(1)"><script>alert(2)</script>';
const body = botMessageInput.parse({
  content: `${HOSTILE} [открыть](javascript:alert(3)) <a href="javascript:alert(4)">ссылка</a>`,
  cards: [{ title: `<b>${HOSTILE}</b>`, description: '[жми](javascript:alert(5))', fields: [{ name: '<i onclick="alert(6)">поле</i>', value: 'javascript:alert(7)' }] }],
  components: [
    { type: 'button', id: 'b', label: '<b onmouseover="alert(8)">кнопка</b>' },
    { type: 'select', id: 's', label: 'выбор', options: [{ label: '<img src=y>', value: 'javascript:alert(9)' }] },
  ],
});

function assertInert(container: HTMLElement) {
  expect(container.querySelectorAll('script, img, iframe, object, b, i')).toHaveLength(0);
  for (const element of container.querySelectorAll('*')) {
    for (const attribute of element.attributes) expect(attribute.name.startsWith('on'), `${element.tagName} ${attribute.name}`).toBe(false);
    expect(element.getAttribute('href') ?? '').not.toMatch(/^\s*javascript:/i);
  }
}

describe('a bot body holding markup and script links', () => {
  it.each([
    ['the review', () => <BotBodyReview viaWebhook displayName="Капитан Хук" body={body} />],
    [
      'the conversation',
      () => (
        <>
          <Markdown content={body.content} />
          <BotCards cards={body.cards} />
        </>
      ),
    ],
  ])('renders inert in %s, showing the markup as text', (_, draw) => {
    const { container } = render(draw());
    assertInert(container);
    expect(container.textContent).toContain('<script>alert(2)</script>');
    expect(container.textContent).toContain('javascript:alert(7)');
  });

  it('draws controls at rest as disabled text buttons, and a colour that is not a hex one leaves no style', () => {
    const { container } = render(
      <>
        <BotControlsAtRest components={body.components} />
        <BotCards cards={[{ title: 'т', description: '', fields: [], color: 'red;background:url(javascript:alert(1))' }]} />
      </>,
    );
    assertInert(container);
    expect(container.querySelector('.bot-control')?.textContent).toBe('<b onmouseover="alert(8)">кнопка</b>');
    expect(container.querySelector('article.bot-card')?.getAttribute('style')).toBeNull();
  });
});
