import { describe, expect, it } from 'vitest';
import { разобрать, словаБезРазметки, стилиИсходника, участки, СТИЛЬ, type MarkupNode } from './markup';
import { строкаПревью } from './messagePreview';

describe('markup', () => {
  const kinds = (text: string) => разобрать(text).map((node) => node.т);

  it.each([
    ['**a*', ['текст', 'курсив']],
    ['*a**b**c*', ['курсив']],
    ['snake_case_word', ['текст']],
    ['_a_b', ['текст']],
    ['``a`b``', ['код']],
    ['~~a~~_', ['текст']],
    ['~~a~~', ['зачёркнутый']],
    ['\\*a*', ['экран', 'текст']],
    ['https://x.ru/a_b_c*d*', ['текст']],
    ['a * b *', ['текст']],
  ])('%s parses as %o', (text, expected) => {
    expect(kinds(text)).toEqual(expected);
  });

  it('an italic holding a bold', () => {
    expect(разобрать('*a**b**c*')[0].дети?.map((node) => node.т)).toEqual(['текст', 'жирный', 'текст']);
  });

  it('code blocks drop a language line unless the rest is blank', () => {
    const text = '```js\ncode\n```';
    const [block] = разобрать(text);
    expect(text.slice(...block.тело!)).toBe('code');
    const only = '```js\n```';
    expect(only.slice(...разобрать(only)[0].тело!)).toBe('js');
  });

  it('stops nesting at five levels: a sixth span stays text', () => {
    const chain: string[] = [];
    let nodes = разобрать('**__~~*||_a_||*~~__**');
    while (nodes.length === 1 && nodes[0].дети) {
      chain.push(nodes[0].т);
      nodes = nodes[0].дети;
    }
    expect(chain).toEqual(['жирный', 'подчёркнутый', 'зачёркнутый', 'курсив', 'спойлер']);
    expect(nodes).toEqual([{ т: 'текст', от: 9, до: 12 }]);
  });

  it('quote sections skip fenced code; styles mark markers', () => {
    expect(участки('```\n> not\n```').length).toBe(1);
    const sections = участки('> q\nplain');
    expect(sections.map((section) => [section.цитата, section.текст])).toEqual([
      [true, 'q'],
      [false, 'plain'],
    ]);
    const styles = стилиИсходника('> **b**');
    expect(styles[0]).toBe(СТИЛЬ.ЗНАК);
    expect(styles[4]).toBe(СТИЛЬ.ЦИТАТА | СТИЛЬ.BOLD);
    expect(словаБезРазметки('> **жирный**\n`код`')).toBe('жирный\nкод');
  });
});

describe('plain text of bold-only texts', () => {
  // What the parser's tree says, walked as the preview walks it.
  const fromTree = (text: string, nodes: MarkupNode[]): string =>
    nodes
      .map((node) => {
        if (node.т === 'текст') return text.slice(node.от, node.до);
        if (node.т === 'экран') return text[node.от + 1];
        if (node.т === 'код' || node.т === 'блок') return text.slice(...node.тело!);
        if (node.т === 'спойлер') return 'спойлер';
        return fromTree(text, node.дети ?? []);
      })
      .join('');

  it.each([
    ['**жирный** и **ещё**', 'жирный и ещё'],
    ['** **', ' '],
    ['****', '****'],
    ['**a***', null],
    ['***a**', null],
    ['**a**b**', null],
    ['**https://x.ru/a**', null],
  ])('%s reads as the parser reads it', (text, expected) => {
    expect(словаБезРазметки(text)).toBe(fromTree(text, разобрать(text)));
    if (expected !== null) expect(словаБезРазметки(text)).toBe(expected);
  });

  it('agrees with the parser on texts made of bold runs and near misses', () => {
    const pieces = ['**', '*', 'слово', 'a', ' ', '\n', '**b**', '***', '_', '~~', '`', '||', '\\', 'www.x.ru', 'https://x.ru/a', '🔗 x.ru/a…'];
    let seed = 7;
    // The high bits of the generator: its low bits repeat in short cycles.
    const next = () => Math.floor((seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 65_536);
    let quick = 0;
    for (let n = 0; n < 4000; n += 1) {
      const length = 1 + (next() % 8);
      // Half the texts use only bold markers and words, so the quick reading is taken often.
      const palette = n % 2 === 0 ? pieces.slice(0, 5) : pieces;
      const text = Array.from({ length }, () => palette[next() % palette.length]).join('');
      const plain = fromTree(text, разобрать(text));
      expect(словаБезРазметки(text), text).toBe(plain);
      if (plain !== text) quick += 1;
    }
    expect(quick, 'texts whose markup was taken out').toBeGreaterThan(500);
  });
});

describe('message previews', () => {
  it('previews substitute names and shorten links and long texts', () => {
    expect(строкаПревью('привет <@76561198000000009>')).toBe('привет @человек');
    expect(строкаПревью('см https://www.example.com/a/b/c')).toBe('см 🔗 example.com/a…');
    expect(строкаПревью('**жирный** и ||тайна||')).toBe('жирный и спойлер');
    const long = строкаПревью('я'.repeat(301));
    expect(Array.from(long)).toHaveLength(300);
    expect(long.endsWith('…')).toBe(true);
  });
});
