// The landing's illustrations: mocks of the application drawn with markup, each one picture to
// assistive technology, and the decorative 3D objects that float around them.
import { SpeakerHigh } from '@phosphor-icons/react';
import type { CSSProperties, ReactNode } from 'react';
import { Eager, ScenePicture } from './ScenePicture';
import { DEMO_PEOPLE, type DemoPerson } from './demoPeople';

export { Eager };

export const OBJECT_SIZES = {
  headset: [709, 720],
  gamepad: [520, 419],
  bubble: [520, 495],
  'bubble-amber': [520, 474],
  mic: [370, 520],
  sparkle: [258, 260],
  waves: [352, 520],
} as const satisfies Record<string, readonly [number, number]>;

export type FloatObject = keyof typeof OBJECT_SIZES;

export function Float3d({ name, depth, spin = 0, blur = false, className = '' }: { name: FloatObject; depth: number; spin?: number; blur?: boolean; className?: string }) {
  const [width, height] = OBJECT_SIZES[name];
  return (
    <div className={`lp-float lp-float-${name} ${className}`} style={{ '--depth': depth, '--spin': spin } as CSSProperties} data-blur={blur ? 'true' : undefined} aria-hidden="true">
      <ScenePicture src={`/land/3d/${name}${blur ? '-blur' : ''}.webp`} width={width} height={height} />
    </div>
  );
}

function Face({ person, size = 40 }: { person: DemoPerson; size?: number }) {
  return (
    <span className="sc-face" data-tone={person.tone} data-speaking={person.speaking ? 'true' : undefined} style={{ background: person.colour, width: size, height: size }}>
      <span className="sc-initial">{person.name[0]}</span>
      <ScenePicture src={`/land/3d/face-${person.key}.webp`} width={160} height={160} />
    </span>
  );
}

function Scene({ label, className, children }: { label: string; className: string; children: React.ReactNode }) {
  return (
    <div className={`sc-scene ${className}`} role="img" aria-label={label}>
      {children}
    </div>
  );
}

function VoiceRoom({ people = DEMO_PEOPLE }: { people?: readonly DemoPerson[] }) {
  return (
    <div className="sc-room">
      <div className="sc-room-head">
        <span className="sc-channel">
          <SpeakerHigh aria-hidden="true" weight="fill" /> Гостиная
        </span>
        <span className="sc-live">В ЭФИРЕ</span>
      </div>
      <ul className="sc-people">
        {people.map((person) => (
          <li key={person.key}>
            <Face person={person} />
            <span>{person.name}</span>
            {person.muted ? <span className="sc-muted">без звука</span> : null}
          </li>
        ))}
      </ul>
    </div>
  );
}

function Messages() {
  return (
    <ul className="sc-messages">
      <li>
        <Face person={DEMO_PEOPLE[1]} size={32} />
        <p>
          <b>Миша</b> кто сегодня на катку?
        </p>
      </li>
      <li>
        <Face person={DEMO_PEOPLE[2]} size={32} />
        <p>
          <b>Катя</b> <span className="sc-reply">↪ Миша</span> я! через пять минут <span className="sc-reaction">+3</span>
        </p>
      </li>
      <li>
        <Face person={DEMO_PEOPLE[0]} size={32} />
        <p>
          <b>Аня</b> захожу в Гостиную
        </p>
      </li>
    </ul>
  );
}

function Rail() {
  return (
    <div className="sc-rail">
      <b>Вечерний сбор</b>
      <div className="sc-boost">
        <span style={{ width: '62%' }} />
      </div>
      <span># общий</span>
      <span># скриншоты</span>
      <span>
        <SpeakerHigh aria-hidden="true" weight="fill" /> Гостиная
      </span>
    </div>
  );
}

export const HeroScene = () => (
  <Scene label="Сервер «Вечерний сбор»: шесть друзей разговаривают в голосовом канале «Гостиная»" className="sc-hero">
    <Rail />
    <VoiceRoom />
  </Scene>
);
export const FriendsScene = () => (
  <Scene label="Список друзей: кто в сети и кто уже в голосовом канале" className="sc-friends">
    <ul className="sc-people sc-list">
      {DEMO_PEOPLE.slice(0, 5).map((person) => (
        <li key={person.key}>
          <Face person={person} />
          <span>{person.name}</span>
          <small>{person.speaking ? 'в Гостиной' : 'в сети'}</small>
        </li>
      ))}
    </ul>
  </Scene>
);
export const VoiceScene = () => (
  <Scene label="Голосовой канал «Гостиная»: двое говорят, один без звука" className="sc-voice">
    <VoiceRoom people={DEMO_PEOPLE.slice(0, 4)} />
  </Scene>
);
export const ScreenScene = () => (
  <Scene label="Показ экрана в голосовом канале: все смотрят одну игру" className="sc-screen">
    <div className="sc-stream">
      <span className="sc-live">В ЭФИРЕ</span>
      <span className="sc-stream-note">1440p · 60 кадров</span>
    </div>
    <ul className="sc-people sc-row">
      {DEMO_PEOPLE.slice(0, 4).map((person) => (
        <li key={person.key}>
          <Face person={person} size={32} />
        </li>
      ))}
    </ul>
  </Scene>
);
export const GroupScene = () => (
  <Scene label="Текстовый канал сервера «Вечерний сбор»: сообщения, ответы и реакции" className="sc-group">
    <Rail />
    <Messages />
  </Scene>
);
export const PhoneScene = () => (
  <Scene label="QUORIN в браузере телефона: переписка с друзьями" className="sc-phone">
    <Messages />
  </Scene>
);
export const WindowScene = () => (
  <Scene label="Приложение QUORIN для Windows: сервер и голосовой канал" className="sc-window">
    <div className="sc-window-bar">
      <span />
      <span />
      <span />
    </div>
    <div className="sc-window-body">
      <Rail />
      <VoiceRoom people={DEMO_PEOPLE.slice(0, 3)} />
    </div>
  </Scene>
);

/** The hero's picture: the headset over the server mock, a sparkle, and whatever floats a page adds. */
export function HeroArt({ children }: { children?: ReactNode }) {
  return (
    <div className="lp-hero-art">
      <Eager>
        <Float3d name="headset" depth={0.6} spin={-6} className="lp-float-headset" />
        <HeroScene />
        <Float3d name="sparkle" depth={1} spin={20} className="lp-float-sparkle" />
        {children}
      </Eager>
    </div>
  );
}
