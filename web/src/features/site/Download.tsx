// The download page: where the service runs, and the Windows installer.
import { useRef } from 'react';
import { Check } from '@phosphor-icons/react';
import { DownloadActions, WINDOWS_DOWNLOAD } from './DownloadActions';
import { useFloatMotion } from './floatMotion';
import { Float3d, HeroArt, PhoneScene, WindowScene } from './LandingScenes';
import { Lines } from './Lines';
import { PublicFooter } from './PublicFooter';
import { PublicHeader } from './PublicHeader';
import { publicTypeset } from './publicText';

const PLATFORMS = [
  { name: 'Windows', text: 'Приложение с горячими клавишами и обновлениями.', link: 'Скачать установщик', href: WINDOWS_DOWNLOAD },
  { name: 'macOS и Linux', text: 'Общайтесь в браузере. Актуальные установщики для этих систем пока не публикуются.', link: 'Открыть QUORIN', href: '/login' },
  { name: 'Любой компьютер', text: 'Без установки: откройте QUORIN по ссылке и войдите в свой аккаунт.', link: 'Открыть в браузере', href: '/login' },
];

export function Download() {
  const root = useRef<HTMLElement>(null);
  useFloatMotion(root);
  return (
    <main className="lp dl" ref={root} data-public-mode="download">
      <a className="lp-skip" href="#dl-main">
        К содержимому
      </a>
      <PublicHeader download />
      <section className="dl-hero lp-hero" aria-labelledby="dl-title">
        <div className="lp-hero-text">
          <h1 id="dl-title" className="lp-display">
            <Lines lines={['QUORIN.', 'ТАМ, ГДЕ ВЫ.']} />
          </h1>
          <p className="lp-lead">
            <Lines lines={['Для игр, долгих разговоров и вечеров со своими.', 'Установите приложение на Windows или заходите по ссылке.']} />
          </p>
          <DownloadActions variantsHref="#dl-desktop" />
        </div>
        <HeroArt>
          <Float3d name="gamepad" depth={-0.4} spin={-10} blur className="lp-float-back-left" />
        </HeroArt>
      </section>
      <div id="dl-main">
        <section id="dl-desktop" className="lp-feature dl-desktop" aria-labelledby="dl-desktop-title">
          <div className="lp-feature-text">
            <h2 id="dl-desktop-title" className="lp-display">
              <Lines lines={['НА БОЛЬШОМ', 'ЭКРАНЕ.']} />
            </h2>
            <p>{publicTypeset('Приложение для Windows держит голос поверх игр и обновляется само — а всё остальное то же, что в браузере.')}</p>
            <a className="lp-button lp-button-light" href={WINDOWS_DOWNLOAD}>
              Скачать для Windows
            </a>
            <ul className="dl-perks">
              {['Горячие клавиши поверх игр', 'Значок в трее', 'Автоматические обновления'].map((perk) => (
                <li key={perk}>
                  <Check aria-hidden="true" weight="bold" />
                  {publicTypeset(perk)}
                </li>
              ))}
            </ul>
          </div>
          <div className="lp-feature-art">
            <WindowScene />
          </div>
        </section>
        <section className="dl-platforms" aria-labelledby="dl-platforms-title">
          <h2 id="dl-platforms-title" className="lp-display lp-display-small">
            {publicTypeset('Выберите, как вам удобнее')}
          </h2>
          <ul>
            {PLATFORMS.map((platform) => (
              <li key={platform.name} className="dl-card">
                <h3>{platform.name}</h3>
                <p>{publicTypeset(platform.text)}</p>
                <a className="lp-button lp-button-quiet" href={platform.href}>
                  {publicTypeset(platform.link)}
                </a>
              </li>
            ))}
          </ul>
        </section>
        <section className="lp-feature lp-feature-reverse dl-phones" aria-labelledby="dl-phones-title">
          <div className="lp-feature-text">
            <h2 id="dl-phones-title" className="lp-display">
              <Lines lines={['ВОЗЬМИТЕ', 'СВОИХ С СОБОЙ.']} />
            </h2>
            <p>{publicTypeset('На телефоне QUORIN открывается в браузере: переписка, голосовые каналы и звонки.')}</p>
            <a className="lp-button lp-button-light" href="/login">
              Открыть на телефоне
            </a>
            <p className="lp-small">{publicTypeset('Отдельных приложений для iOS и Android пока нет.')}</p>
          </div>
          <div className="lp-feature-art">
            <PhoneScene />
            <Float3d name="bubble" depth={0.5} spin={8} className="lp-float-bubble" />
          </div>
        </section>
      </div>
      <PublicFooter />
    </main>
  );
}
