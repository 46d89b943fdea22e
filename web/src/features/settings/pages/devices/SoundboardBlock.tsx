// "Звуковая панель": the soundboard volume (saved 250 ms after the last move, and on closing), hearing
// other people's entrance sounds, and the user's own entrance sound per guild.
import { useEffect, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { SelectBox } from '../../../../kit/SelectBox';
import { SettingRange } from '../../../../kit/SettingRange';
import { возможностьДоступна } from '../../../../shared/capabilities';
import { BUILTIN_SOUNDS } from '../../../../shared/vocabularies';
import { useApp } from '../../../../store';
import { useSession } from '../../../../services/session/useSession';
import { usePersonLevel } from '../../../../store/session';
import { Section, Switch } from '../parts';
import { saveSetting, useSettings } from '../settingSave';
import { createEntranceChoices, type EntranceChoice } from './entranceChoices';
import { EntrancePicker, useSoundSets, загрузитьМои, type EntranceSaveResult } from '../../../soundboard';

const SAVE_AFTER_MS = 250;
const CAPABILITY = 'свой звук входа в голосовой';

const volumeOf = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 1);

function Volume() {
  const settings = useSettings();
  const account = useSession((state) => state.user?.steamId64 ?? null);
  const [pending, setPending] = useState<number | null>(null);
  const latest = useRef<{ value: number; account: string | null } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const flush = () => {
    clearTimeout(timer.current);
    const value = latest.current;
    latest.current = null;
    if (!value) return;
    // A value moved by one account is never saved into another.
    if (value.account === useSession.getState().user?.steamId64) void saveSetting({ soundboardVolume: Math.round(value.value * 100) / 100 });
    setPending(null);
  };
  const flushRef = useRef(flush);
  useEffect(() => {
    flushRef.current = flush;
  });
  useEffect(() => () => flushRef.current(), []);
  const shown = pending ?? volumeOf(settings.soundboardVolume);
  return (
    <div data-настройка="Громкость звуковой панели">
      <SettingRange
        подпись="Громкость звуковой панели"
        значение={Math.round(shown * 100)}
        умолчание={100}
        min={0}
        max={100}
        step={1}
        единица="%"
        подсказка="Управляйте громкостью звуков, которые вы слышите. На нуле звуков не слышно, но эмодзи над плитками видно."
        onИзменить={(percent) => {
          latest.current = { value: percent / 100, account };
          setPending(percent / 100);
          clearTimeout(timer.current);
          timer.current = setTimeout(() => flushRef.current(), SAVE_AFTER_MS);
        }}
      />
      {shown === 0 ? <span className="set-hint">Без звука</span> : null}
    </div>
  );
}

function soundName(choice: EntranceChoice | undefined, guildSounds: readonly { id: string; guildId: string; name: string }[]): string {
  if (!choice) return 'Без звука';
  if (choice.sourceGuildId === null) return BUILTIN_SOUNDS.find((sound) => sound.id === choice.soundId)?.имя ?? 'Недоступный звук';
  return guildSounds.find((sound) => sound.id === choice.soundId && sound.guildId === choice.sourceGuildId)?.name ?? 'Недоступный звук';
}

const choiceId = (choice: EntranceChoice | undefined) => (choice ? (choice.sourceGuildId === null ? choice.soundId : `${choice.sourceGuildId}:${choice.soundId}`) : '');

function Entrance() {
  const user = useSession((state) => state.user);
  const level = usePersonLevel(user?.level, user?.levelUntil);
  const capable = возможностьДоступна(CAPABILITY, level);
  const guilds = useApp((state) => state.guilds);
  const [entrance] = useState(createEntranceChoices);
  const state = useStore(entrance.store);
  const [picked, setScope] = useState('');
  // A guild the user left falls back to all guilds.
  const scope = picked !== '' && !guilds.some((guild) => guild.id === picked) ? '' : picked;
  useEffect(() => {
    void entrance.read();
    // A server sound's name comes from the user's server sounds.
    void загрузитьМои();
    const online = () => {
      if (entrance.store.getState().readFailure !== null) void entrance.read();
    };
    window.addEventListener('online', online);
    return () => window.removeEventListener('online', online);
  }, [entrance]);

  const guildSounds = useSoundSets((sets) => sets.мои.sounds);
  const [picking, setPicking] = useState(false);
  const current = state.choices?.find((choice) => choice.scope === scope);
  const locked = state.busy !== null || state.choices === null || state.unknown;
  const pick = (id: string) => void entrance.write(scope, id, capable);
  const saveFromPicker = async (id: string): Promise<EntranceSaveResult> => {
    if (!(await entrance.write(scope, id, capable))) return 'недоступно';
    const after = entrance.store.getState();
    return !after.unknown && after.writeFailure === null ? 'сохранено' : 'не подтверждено';
  };
  const targetName = scope === '' ? 'Все серверы' : (guilds.find((guild) => guild.id === scope)?.name ?? 'Сервер');
  return (
    <>
      <p className="set-choice-label">Звуки присоединения</p>
      <p className="set-hint">Выберите звук, который будет играть, когда вы заходите в голосовой канал. Щёлкните правой кнопкой мыши по голосовому каналу, чтобы зайти в него без звука.</p>
      <div data-настройка="Где воспроизводить звук входа">
        <SelectBox
          label="Где воспроизводить звук входа"
          value={scope}
          options={[{ value: '', label: 'Все серверы' }, ...guilds.map((guild) => ({ value: guild.id, label: guild.name }))]}
          onChange={setScope}
        />
        <p className="set-hint">Выбор действует на указанный сервер. «Все серверы» задаёт общий звук входа.</p>
      </div>
      <p className="set-choice-label">Выбрать звук</p>
      {capable ? (
        <div data-настройка="Выбрать звук" className="set-buttons">
          <button type="button" className="button" disabled={locked} onClick={() => setPicking(true)}>
            {soundName(current, guildSounds)}
          </button>
        </div>
      ) : (
        <div className="set-card">
          <p className="set-hint">{`Свой звук входа — для подписчиков. Звуки панели в канале доступны всем.${current ? ' Выбранный раньше звук можно снять.' : ''}`}</p>
          {current ? (
            <div className="set-buttons">
              <button type="button" className="button" disabled={locked} onClick={() => pick('')}>
                Снять звук входа
              </button>
            </div>
          ) : null}
        </div>
      )}
      {picking && capable && scope === picked ? <EntrancePicker target={targetName} initialKey={choiceId(current)} onSave={saveFromPicker} onClose={() => setPicking(false)} /> : null}
      {state.busy !== null ? <p className="set-hint">Проверяем выбор…</p> : null}
      {state.unknown ? (
        <div className="set-status" role="status">
          <p className="set-hint warn">Результат записи неизвестен. Повторно её не отправляем.</p>
          <button type="button" className="set-link" disabled={state.busy !== null} onClick={() => void entrance.read()}>
            Проверить выбор
          </button>
        </div>
      ) : null}
      {state.readFailure ? (
        <p className="set-hint warn" role="alert">
          {state.readFailure}
        </p>
      ) : null}
      {state.writeFailure ? (
        <p className="set-hint warn" role="alert">
          {state.writeFailure}
        </p>
      ) : null}
    </>
  );
}

export function SoundboardBlock() {
  const settings = useSettings();
  return (
    <Section title="Звуковая панель">
      <Volume />
      <Switch
        label="Слышать звуки входа других"
        desc="Короткий звук, который участник выбрал себе на вход в голосовой канал."
        on={settings.entranceSoundsOff !== true}
        onToggle={(on) => void saveSetting({ entranceSoundsOff: !on })}
      />
      <Entrance />
    </Section>
  );
}
