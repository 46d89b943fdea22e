// Settings for those whom motion disturbs or colour does not tell enough: readability, scale,
// spacing, colour and contrast, motion and the screen reader.
import { useState } from 'react';
import { lookSettings } from '../../../../kit/appearance';
import { SettingRange } from '../../../../kit/SettingRange';
import { A11Y_FAILED, previewLook, saveLook } from '../lookSave';
import { Choose, Section, Switch } from '../parts';
import { useSettings } from '../settingSave';

const save = (patch: Record<string, unknown>) => void saveLook(patch, A11Y_FAILED);

const SWITCHES = {
  toggleLabels: ['Показывать знак внутри переключателей', 'Переключатель отличается положением и цветом. Галочка и крестик внутри отвечают на «включено ли» вообще без цвета.'],
  nameDecorations: ['Показывать оформление имён', 'Подложки и цветные стили имён. Выключите, если мешают читать, — это только для вашего экрана.'],
  highContrast: ['Высокая контрастность', 'Вторичный текст становится ярче, рамки — сплошными, обвод фокуса виден всегда. Палитра остаётся прежней, меняются только ступени.'],
  reducedMotion: ['Убрать движение в приложении', 'Окна, списки и подсказки появляются без движения. Если движение выключено в системе, здесь оно убрано и так.'],
  announceEvents: ['Проговаривать события', 'Читатель экрана сообщит о новом сообщении, о входе и выходе из разговора и о смене канала. Без этого лента для диктора молчит.'],
  screenReaderMode: ['Режим диктора', 'Обвод фокуса виден всегда, а не только после клавиши; обрезанные подписи получают полный текст голосом. Нужен, когда работаете без мыши.'],
} as const;

function KeySwitch({ name, on }: { name: keyof typeof SWITCHES; on: boolean }) {
  const [label, desc] = SWITCHES[name];
  return <Switch label={label} desc={desc} on={on} onToggle={(next) => save({ [name]: next })} />;
}

/** A slider's value while it is dragged; a new stored value drops it. */
function useDraft(stored: number) {
  const [draft, setDraft] = useState<{ from: number; value: number } | null>(null);
  const shown = draft && draft.from === stored ? draft.value : stored;
  return [shown, (value: number | null) => setDraft(value === null ? null : { from: stored, value })] as const;
}

export default function A11yPage() {
  const look = lookSettings(useSettings());
  const [scale, setScale] = useDraft(look.uiScale);
  const [gap, setGap] = useDraft(look.groupGapPx);
  const [saturation, setSaturation] = useDraft(look.saturation);
  const release = (key: string, stored: number, drop: (value: null) => void) => (value: number) => {
    drop(null);
    if (value !== stored) save({ [key]: value });
  };
  return (
    <div className="set-page">
      <Section title="Удобочитаемость">
        <KeySwitch name="toggleLabels" on={look.toggleLabels} />
        <KeySwitch name="nameDecorations" on={look.nameDecorations} />
      </Section>
      <Section title="Визуальная плотность">
        <SettingRange
          подпись="Масштаб интерфейса"
          значение={scale}
          умолчание={100}
          min={50}
          max={200}
          step={5}
          единица="%"
          деления={[50, 75, 100, 125, 150, 200]}
          подсказка="Меняет всё окно целиком — рейку, списки и кнопки, а не только текст ленты. Размер текста в чате настраивается отдельно, во «Внешнем виде»."
          onИзменить={setScale}
          onОтпустить={release('uiScale', look.uiScale, setScale)}
        />
        <SettingRange
          подпись="Расстояние между группами"
          значение={gap}
          умолчание={0}
          min={0}
          max={24}
          единица="px"
          деления={[0, 4, 8, 12, 16, 24]}
          подсказка="Воздух между сообщениями РАЗНЫХ людей. Воздух внутри одной группы правит «Плотность» во «Внешнем виде» — это разные расстояния."
          onИзменить={(value) => {
            setGap(value);
            previewLook({ groupGapPx: value });
          }}
          onОтпустить={release('groupGapPx', look.groupGapPx, setGap)}
        />
      </Section>
      <Section title="Цвет и контраст">
        <SettingRange
          подпись="Насыщенность"
          значение={saturation}
          умолчание={100}
          min={0}
          max={100}
          step={5}
          единица="%"
          деления={[0, 25, 50, 75, 100]}
          подсказка="Ноль делает приложение серым целиком. Помогает, когда яркий цвет утомляет или отвлекает."
          onИзменить={(value) => {
            setSaturation(value);
            previewLook({ saturation: value });
          }}
          onОтпустить={release('saturation', look.saturation, setSaturation)}
        />
        <Switch
          label="Приглушать и чужие картинки"
          desc={
            saturation >= 100
              ? 'Доступно, когда насыщенность ниже 100 %.'
              : 'Аватарки, вложения и эмодзи. Выключите, чтобы приглушить только оболочку, а фотографии друзей оставить в цвете.'
          }
          on={look.saturateUserColors}
          disabled={saturation >= 100}
          onToggle={(saturateUserColors) => save({ saturateUserColors })}
        />
        <KeySwitch name="highContrast" on={look.highContrast} />
        <Choose
          label="Цвета ролей"
          value={look.roleColors}
          onPick={(roleColors) => save({ roleColors })}
          options={[
            { value: 'names', label: 'В именах' },
            { value: 'dots', label: 'Точкой рядом' },
            { value: 'off', label: 'Не показывать' },
          ]}
        />
      </Section>
      <Section title="Пониженное движение">
        <KeySwitch name="reducedMotion" on={look.reducedMotion} />
      </Section>
      <Section title="Звук и экранный диктор">
        <KeySwitch name="announceEvents" on={look.announceEvents} />
        <KeySwitch name="screenReaderMode" on={look.screenReaderMode} />
      </Section>
    </div>
  );
}
