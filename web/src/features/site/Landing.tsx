// The landing: hero, word strip, five features, questions and the closing call.
import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { Desktop, Lightning, Microphone, ShieldCheck, UsersThree, type Icon } from '@phosphor-icons/react';
import { isLandingAnchor } from '../../services/router/publicPaths';
import { ClosingCall } from './ClosingCall';
import { DownloadActions } from './DownloadActions';
import { useFeatureReveal } from './featureReveal';
import { useFloatMotion } from './floatMotion';
import { FreeForeverList } from './FreeForeverList';
import { LandingInviteSlot } from './LandingInviteSlot';
import { LANDING_QUESTIONS } from './landingQuestions';
import { Float3d, HeroArt } from './LandingScenes';
import { Lines } from './Lines';
import { ProductScene } from './ProductScene';
import { PublicFooter } from './PublicFooter';
import { PublicHeader } from './PublicHeader';
import { publicTypeset } from './publicText';
import { Questions } from './Questions';
import { WordStrip } from './WordStrip';

interface Feature {
  id: string;
  title: string[];
  text: string;
  detail: ReactNode;
  icon: Icon;
  art: ReactNode;
}

const FEATURES: readonly Feature[] = [
  { id: 'lp-friends', title: ['СВОИ', 'ВСЕГДА', 'РЯДОМ.'], text: 'Друзья, личные сообщения и звонки — видно, кто в сети и кто уже сидит в канале.', detail: 'Вход по почте или через Steam, без номера телефона.', icon: UsersThree, art: <ProductScene scene="friends" /> },
  { id: 'lp-voice', title: ['ЗАХОДИ,', 'КОГДА', 'СВОБОДЕН.'], text: 'Голосовой канал открыт всегда: заходите без звонка, выходите одним нажатием.', detail: 'Шумоподавление и рация по клавише поверх игр.', icon: Microphone, art: <ProductScene scene="voice" /> },
  { id: 'lp-screen', title: ['СМОТРИТЕ', 'ВМЕСТЕ.', 'БУДЬТЕ БЛИЖЕ.'], text: 'Покажите игру, фильм или рабочий стол прямо в голосовом канале.', detail: 'До 1440p и 60 кадров в секунду бесплатно.', icon: Desktop, art: <ProductScene scene="screen" /> },
  { id: 'lp-servers', title: ['ВАША', 'КОМПАНИЯ.', 'ВАШ ХАРАКТЕР.'], text: 'Сервер с каналами, ролями и правами — из шаблона за минуту.', detail: 'Приглашение по ссылке, автомодерация и журнал действий.', icon: ShieldCheck, art: <ProductScene scene="group" /> },
  {
    id: 'lp-free',
    title: ['СВЯЗЬ', 'НЕ ПРОДАЁТСЯ.'],
    text: 'То, ради чего вы здесь, одинаково у всех и не стоит денег.',
    detail: (
      <>
        {publicTypeset('Что однажды вышло бесплатным, остаётся бесплатным навсегда.')} <a href="/pricing">Что стоит денег</a>
      </>
    ),
    icon: Lightning,
    art: <FreeForeverList />,
  },
];

export function Landing() {
  const root = useRef<HTMLElement>(null);
  useFloatMotion(root);
  useFeatureReveal(root);
  useLayoutEffect(() => {
    if (isLandingAnchor(location.pathname, location.hash)) document.getElementById(location.hash.slice(1))?.scrollIntoView({ behavior: 'instant', block: 'start' });
  }, []);
  return (
    <main className="lp" ref={root} data-public-mode="landing">
      <a className="lp-skip" href="#lp-main">
        К содержимому
      </a>
      <PublicHeader />
      <section className="lp-hero" aria-labelledby="lp-title">
        <Float3d name="gamepad" depth={-0.5} spin={-12} blur className="lp-float-back-left" />
        <Float3d name="waves" depth={-0.7} spin={8} blur className="lp-float-back-right" />
        <div className="lp-hero-text">
          <LandingInviteSlot />
          <h1 id="lp-title" className="lp-display">
            <Lines lines={['СВОИ ЛЮДИ.', 'НА ОДНОЙ', 'ВОЛНЕ.']} />
          </h1>
          <p className="lp-lead">{publicTypeset('Голосовые каналы, в которые заходят без звонка, переписка, демонстрация экрана и серверы для своих — в браузере и в приложении для Windows.')}</p>
          <DownloadActions />
          <p className="lp-note">{publicTypeset('Качество связи одинаковое у всех.')}</p>
        </div>
        <HeroArt>
          <Float3d name="bubble-amber" depth={0.9} spin={10} className="lp-float-bubble" />
        </HeroArt>
      </section>
      <WordStrip />
      <div id="lp-main" className="lp-features">
        {FEATURES.map((feature, index) => {
          const Mark = feature.icon;
          return (
            <section key={feature.id} id={feature.id} className={`lp-feature${index % 2 === 1 ? ' lp-feature-reverse' : ''}`} aria-labelledby={`${feature.id}-title`}>
              <div className="lp-feature-text">
                <h2 id={`${feature.id}-title`} className="lp-display">
                  <Lines lines={feature.title} />
                </h2>
                <p>{publicTypeset(feature.text)}</p>
                <p className="lp-detail">
                  <Mark aria-hidden="true" weight="bold" />
                  <span>{typeof feature.detail === 'string' ? publicTypeset(feature.detail) : feature.detail}</span>
                </p>
              </div>
              <div className="lp-feature-art">{feature.art}</div>
            </section>
          );
        })}
      </div>
      <section className="lp-faq" aria-labelledby="lp-faq-title">
        <h2 id="lp-faq-title" className="lp-display lp-display-small">
          {publicTypeset('Пара слов перед первым «привет».')}
        </h2>
        <Questions items={LANDING_QUESTIONS} />
      </section>
      <ClosingCall id="lp-close-title" title={['ЛИСТАТЬ БОЛЬШЕ НЕКУДА.', 'ПОРА ПОГОВОРИТЬ.']} text="Позовите своих — всё остальное уже здесь." />
      <PublicFooter />
    </main>
  );
}
