// The chat's media player as this device keeps it: playing on elsewhere, the mini player and
// what happens to its volume during a call.
import { Section, Switch, Choose } from '../parts';
import { SettingRange } from '../../../../kit/SettingRange';
import { updatePrefs, useMediaPlayer } from '../../../../store/media';

export default function PlayerPage() {
  const prefs = useMediaPlayer((state) => state.prefs);
  return (
    <div className="set-page">
      <Section title="Когда уходите из чата">
        <Switch
          label="Продолжать воспроизведение"
          desc="Музыка и видео играют дальше в другом канале, на другом сервере и в личных сообщениях. Если выключить — пауза, как только сообщения с файлом не стало на экране."
          on={prefs.keepPlaying}
          onToggle={(keepPlaying) => updatePrefs({ keepPlaying })}
        />
        <Switch
          label="Видео в мини-окне"
          desc="Ролик, ушедший с экрана, продолжается в маленьком окне поверх приложения. Окно можно перетащить в любой угол или оставить только звук."
          on={prefs.videoWindow}
          onToggle={(videoWindow) => updatePrefs({ videoWindow })}
        />
      </Section>
      <Section title="Мини-плеер">
        <Choose
          label="Мини-плеер"
          value={prefs.panel}
          onPick={(panel) => updatePrefs({ panel })}
          options={[
            { value: 'full', label: 'Полный', desc: 'Название, источник, перемотка и громкость — над плашкой голоса.' },
            { value: 'line', label: 'Одной строкой', desc: 'Название, игра и пауза; тонкая полоса вместо перемотки.' },
            { value: 'off', label: 'Не показывать', desc: 'Управление остаётся в самом сообщении, на клавишах мультимедиа и в системном плеере.' },
          ]}
        />
      </Section>
      <Section title="Во время разговора">
        <Choose
          label="Приглушение во время разговора"
          value={prefs.duck}
          onPick={(duck) => updatePrefs({ duck })}
          options={[
            { value: 'call', label: 'Тише весь разговор', desc: 'В звонке, в голосовом канале и пока идёт вызов.' },
            { value: 'speech', label: 'Тише, когда говорят собеседники', desc: 'В паузах разговора громкость возвращается сама.' },
            { value: 'off', label: 'Не приглушать', desc: 'Громкость плеера не зависит от разговора.' },
          ]}
        />
        {prefs.duck === 'off' ? null : (
          <SettingRange
            подпись="Громкость во время разговора"
            значение={prefs.duckLevel}
            умолчание={30}
            min={0}
            max={100}
            step={5}
            единица="%"
            подсказка="Доля от выбранной громкости плеера. После разговора — снова выбранная; если поменять громкость во время звонка, после него останется новая."
            onИзменить={(duckLevel) => updatePrefs({ duckLevel })}
          />
        )}
      </Section>
      <p className="set-foot">Хранится на этом устройстве. Громкость плеера не меняет громкость собеседников.</p>
    </div>
  );
}
