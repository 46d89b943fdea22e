// One body block of a guide, drawn by its kind.
import { ArrowRight, ChatText, SpeakerHigh } from '@phosphor-icons/react';
import { GUILD_TEMPLATES } from '../../shared/guildTemplates';
import type { GuideBlock as Block, RichText as Rich } from './guideRecord';
import { RELATED_DESCRIPTIONS } from './guideRelated';
import { publicTypeset } from './publicText';
import { RichText } from './RichText';
import { GAME_LINKS } from './siteLinks';
import { Sources } from './Sources';

const COLUMN_WHAT = 'Что сравниваем';

export function GamesList() {
  return (
    <ul className="gd-links">
      {GAME_LINKS.map((game) => (
        <li key={game.path}>
          <a href={game.path}>
            <b>{game.short}</b>
            <span>{publicTypeset(RELATED_DESCRIPTIONS[game.path])}</span>
            <ArrowRight aria-hidden="true" />
          </a>
        </li>
      ))}
    </ul>
  );
}

function Templates() {
  return (
    <ul className="gd-templates">
      {GUILD_TEMPLATES.filter((template) => template.id !== 'blank').map((template) => (
        <li key={template.id} className="gd-template">
          <h4>{template.label}</h4>
          <p>{publicTypeset(template.lead)}</p>
          <ul aria-label={`Каналы шаблона «${template.label}»`}>
            {template.categories.flatMap((category) => [
              ...category.text.map((name) => (
                <li key={`t-${category.name}-${name}`}>
                  <ChatText aria-label="текстовый" />
                  {name}
                </li>
              )),
              ...category.voice.map((name) => (
                <li key={`v-${category.name}-${name}`}>
                  <SpeakerHigh aria-label="голосовой" />
                  {name}
                </li>
              )),
            ])}
          </ul>
        </li>
      ))}
    </ul>
  );
}

function RichList({ items }: { items: readonly Rich[] }) {
  return (
    <ul className="gd-list">
      {items.map((item, index) => (
        <li key={index}>
          <RichText text={item} />
        </li>
      ))}
    </ul>
  );
}

export function GuideBlock({ block }: { block: Block }) {
  switch (block.kind) {
    case 'p':
      return (
        <p>
          <RichText text={block.text} />
        </p>
      );
    case 'list':
      return <RichList items={block.items} />;
    case 'steps':
      return (
        <ol className="gd-steps">
          {block.items.map((step) => (
            <li key={step.title}>
              <b>{publicTypeset(step.title)}</b>
              <span>
                <RichText text={step.text} />
              </span>
            </li>
          ))}
        </ol>
      );
    case 'timeline':
      return (
        <ol className="gd-timeline">
          {block.items.map((item) => (
            <li key={`${item.iso}-${item.date}`} data-main={item.main ? 'true' : undefined}>
              <time dateTime={item.iso}>{item.date}</time>
              <span>
                <RichText text={item.text} /> <Sources sources={item.sources} />
              </span>
            </li>
          ))}
        </ol>
      );
    case 'compare':
      return (
        <div className="gd-compare">
          <table>
            <caption>{publicTypeset(block.caption)}</caption>
            <thead>
              <tr>
                <th scope="col">{COLUMN_WHAT}</th>
                <th scope="col">QUORIN</th>
                <th scope="col">{block.rival}</th>
              </tr>
            </thead>
            <tbody>
              {block.rows.map((row) => (
                <tr key={row.what}>
                  <th scope="row" data-label={COLUMN_WHAT}>
                    {publicTypeset(row.what)}
                  </th>
                  <td data-label="QUORIN">
                    <RichText text={row.quorin} />
                  </td>
                  <td data-label={block.rival}>
                    <RichText text={row.rival} /> <Sources sources={row.sources} />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      );
    case 'split':
      return (
        <div className="gd-split">
          {block.columns.map((column) => (
            <div key={column.title}>
              <h4>{publicTypeset(column.title)}</h4>
              <RichList items={column.items} />
            </div>
          ))}
        </div>
      );
    case 'facts':
      return (
        <dl className="gd-facts" data-count={block.items.length}>
          {block.items.map((item) => (
            <div key={item.term}>
              <dt>{publicTypeset(item.term)}</dt>
              <dd>
                <b>{publicTypeset(item.value)}</b>
                <span>
                  <RichText text={item.note} />
                </span>
                <Sources sources={item.sources} />
              </dd>
            </div>
          ))}
        </dl>
      );
    case 'games':
      return <GamesList />;
    case 'templates':
      return <Templates />;
  }
}
