// How the user sees the chat: theme, text size, density and link underlining.
import { useState } from 'react';
import { DENSITIES, lookSettings, type Theme } from '../../../../kit/appearance';
import { radioGroupProps, radioProps } from '../../../../kit/rovingFocus';
import { SettingRange } from '../../../../kit/SettingRange';
import { LOOK_FAILED, previewLook, saveLook } from '../lookSave';
import { Section, Switch } from '../parts';
import { useSettings } from '../settingSave';

type Tile = { id: Exclude<Theme, 'system'>; name: string; desc: string; rail: string; feed: string; accent: string };

const TILES: readonly Tile[] = [
  { id: 'light', name: 'Светлая', desc: 'Белая лента и тёмный текст', rail: '#e3e5e8', feed: '#ffffff', accent: '#5865f2' },
  { id: 'ash', name: 'Пепел', desc: 'Холодный серый', rail: '#2c2d32', feed: '#323339', accent: '#5865f2' },
  { id: 'amber', name: 'Янтарь', desc: 'Наш тёплый графит', rail: '#100f0e', feed: '#191715', accent: '#f0a45c' },
  { id: 'onyx', name: 'Оникс', desc: 'Чистый чёрный — для OLED', rail: '#000000', feed: '#0c0c0e', accent: '#58a6ff' },
];
const FONT_TICKS = [12, 14, 15, 16, 18, 20, 24];

const pickTheme = (theme: Theme) => void saveLook({ theme, themeEpoch: 1 }, LOOK_FAILED);

function Themes({ theme }: { theme: Theme }) {
  const system = theme === 'system';
  const chosen = TILES.find((tile) => tile.id === theme);
  const ids = TILES.map((tile) => tile.id);
  return (
    <Section title="Тема">
      <Switch label="Как тема устройства" desc="Такой же режим, как на вашем устройстве, и меняется вместе с ним" on={system} onToggle={(on) => pickTheme(on ? 'system' : 'ash')} />
      <p className="set-choice-label">Темы по умолчанию</p>
      <div {...radioGroupProps('Темы по умолчанию')} className="set-tiles" data-dimmed={system ? '' : undefined}>
        {TILES.map((tile) => (
          <button
            key={tile.id}
            type="button"
            className="set-tile"
            {...radioProps({ выбран: tile.id === theme, это: tile.id, значения: ids, естьВыбранный: !system, выбрать: pickTheme })}
            onClick={() => tile.id !== theme && pickTheme(tile.id)}
          >
            <span className="set-tile-sample" aria-hidden="true">
              <i style={{ background: tile.rail }} />
              <i style={{ background: tile.feed }}>
                <b style={{ background: tile.accent }} />
              </i>
            </span>
            {tile.name}
          </button>
        ))}
      </div>
      <p className="set-hint">{system || !chosen ? 'Решает система: в тёмном режиме — Янтарь, в светлом — Светлая' : `${chosen.name} — ${chosen.desc}`}</p>
    </Section>
  );
}

function Sample() {
  return (
    <div className="set-sample" aria-hidden="true">
      <p>
        <b>Мира</b> Кто сегодня в голосовом?
      </p>
      <p>Я буду после восьми, захвачу плейлист.</p>
      <p className="set-sample-next">
        <b>Тимур</b> Ссылка на сбор: <a href="#образец">quorin.example/сбор</a>
      </p>
      <div className="set-sample-reactions">
        <span>★ 3</span>
        <span>♪ 1</span>
      </div>
    </div>
  );
}

export default function LookPage() {
  const look = lookSettings(useSettings());
  const [font, setFont] = useState<number | null>(null);
  return (
    <div className="set-page">
      <Themes theme={look.theme} />
      <Section title="Лента сообщений">
        <Sample />
        <SettingRange
          подпись="Размер текста"
          значение={font ?? look.chatFontPx}
          умолчание={15}
          min={12}
          max={24}
          единица="px"
          деления={FONT_TICKS}
          onИзменить={(value) => {
            setFont(value);
            previewLook({ chatFontPx: value });
          }}
          onОтпустить={(value) => {
            setFont(null);
            if (value !== look.chatFontPx) void saveLook({ chatFontPx: value }, LOOK_FAILED);
          }}
        />
        <div data-настройка="Плотность" className="set-choice">
          <p className="set-choice-label">Плотность</p>
          <div className="set-buttons" role="group" aria-label="Плотность">
            {(Object.keys(DENSITIES) as (keyof typeof DENSITIES)[]).map((key) => (
              <button
                key={key}
                type="button"
                className="button small"
                aria-pressed={look.chatDensity === key}
                onClick={() => look.chatDensity !== key && void saveLook({ chatDensity: key }, LOOK_FAILED)}
              >
                {DENSITIES[key].label}
              </button>
            ))}
          </div>
        </div>
        <Switch
          label="Всегда подчёркивать ссылки"
          desc="Ссылка отличается от текста цветом. Тому, кто различает цвета иначе, — ничем; подчёркивание отвечает на это без цвета."
          on={look.underlineLinks}
          onToggle={(underlineLinks) => void saveLook({ underlineLinks }, LOOK_FAILED)}
        />
      </Section>
    </div>
  );
}
