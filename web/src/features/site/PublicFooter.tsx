// The footer every public page ends with: the brand, the page lists and the operator's contact.
import { BrandMark } from '../../kit/BrandMark';
import { publicTypeset } from './publicText';
import { ПРОДАВЕЦ } from './seller';
import { GAME_LINKS, TOPIC_LINKS } from './siteLinks';

interface FooterGroup {
  label: string;
  heading: string;
  links: readonly { href: string; text: string }[];
}

const GROUPS: readonly FooterGroup[] = [
  {
    label: 'Продукт',
    heading: 'QUORIN',
    links: [
      { href: '/download', text: 'Скачать приложение' },
      { href: '/login', text: 'Открыть в браузере' },
      { href: '/pricing', text: 'Цены' },
    ],
  },
  {
    label: 'Документы',
    heading: 'Документы',
    links: [
      { href: '/terms', text: 'Соглашение' },
      { href: '/privacy', text: 'Конфиденциальность' },
      { href: '/community-guidelines', text: 'Правила сообщества' },
    ],
  },
  { label: 'Разобраться', heading: 'Разобраться', links: TOPIC_LINKS.map((link) => ({ href: link.path, text: link.short })) },
  { label: 'Голосовой чат для игр', heading: 'Для игр', links: GAME_LINKS.map((link) => ({ href: link.path, text: link.short })) },
];

export function PublicFooter() {
  return (
    <footer className="lp-footer">
      <a className="lp-footer-brand" href="/#lp-title" aria-label="QUORIN — главная">
        <BrandMark size={46} />
        <span>Место для своих.</span>
      </a>
      <div className="lp-footer-groups">
        {GROUPS.map((group) => (
          <nav key={group.label} aria-label={group.label}>
            <h2>{group.heading}</h2>
            <ul>
              {group.links.map((link) => (
                <li key={link.href}>
                  <a href={link.href}>{publicTypeset(link.text)}</a>
                </li>
              ))}
            </ul>
          </nav>
        ))}
        <nav aria-label="Поддержка">
          <h2>На связи</h2>
          <ul>
            <li>
              <a href={`mailto:${ПРОДАВЕЦ.почта}`}>{ПРОДАВЕЦ.почта}</a>
            </li>
            <li className="lp-footer-copy">
              © {new Date().getFullYear()} {ПРОДАВЕЦ.имя}
            </li>
          </ul>
        </nav>
      </div>
      <div className="lp-footer-word" aria-hidden="true">
        QUORIN
      </div>
    </footer>
  );
}
