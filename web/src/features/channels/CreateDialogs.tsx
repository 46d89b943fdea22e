// The windows that make a channel or a category; each stays open when the store says creation failed.
import { useId, useState, type KeyboardEvent } from 'react';
import { BusyButton } from '../../kit/BusyButton';
import { Modal } from '../../kit/Modal';
import { Toggle } from '../../kit/Toggle';
import type { Category } from '../../shared/wire/guilds';
import '../../kit/navDialogs.css';

const CHANNEL_NAME_MAX = 64;

/** Creation with its busy state: the window closes only when the store reports success. */
function useCreation(onClose: () => void) {
  const [busy, setBusy] = useState(false);
  const run = async (create: () => Promise<boolean>) => {
    if (busy) return;
    setBusy(true);
    const created = await create();
    setBusy(false);
    if (created) onClose();
  };
  return { busy, run };
}

function Footer({ busy, ready, label, onClose, onSubmit }: { busy: boolean; ready: boolean; label: string; onClose: () => void; onSubmit: () => void }) {
  return (
    <>
      <button type="button" className="button" onClick={onClose} disabled={busy}>
        Отмена
      </button>
      <BusyButton className="button primary" busy={busy} disabled={!ready} onClick={onSubmit}>
        {label}
      </BusyButton>
    </>
  );
}

const submitsOnEnter = (submit: () => void) => (event: KeyboardEvent<HTMLInputElement>) => {
  if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
    event.preventDefault();
    submit();
  }
};

interface ChannelProps {
  categories: readonly Category[];
  categoryId: string | null;
  onCreate: (name: string, type: 'text' | 'voice', options: { categoryId: string | null; private: boolean }) => Promise<boolean>;
  onClose: () => void;
}

export function CreateChannelDialog({ categories, categoryId, onCreate, onClose }: ChannelProps) {
  const [type, setType] = useState<'text' | 'voice'>('text');
  const [name, setName] = useState('');
  const [category, setCategory] = useState(categoryId ?? '');
  const [hidden, setHidden] = useState(false);
  const { busy, run } = useCreation(onClose);
  const nameId = useId();
  const sectionId = useId();
  const trimmed = name.trim();
  const submit = () => trimmed !== '' && void run(() => onCreate(trimmed, type, { categoryId: category === '' ? null : category, private: hidden }));
  return (
    <Modal
      title="Создать канал"
      onClose={onClose}
      можноЗакрыть={() => !busy}
      footer={<Footer busy={busy} ready={trimmed !== ''} label="Создать канал" onClose={onClose} onSubmit={submit} />}
    >
      <div className="nav-form">
        <div className="nav-choice" role="radiogroup" aria-label="Тип канала">
          {(['text', 'voice'] as const).map((value) => (
            <button key={value} type="button" role="radio" aria-checked={type === value} onClick={() => setType(value)}>
              {value === 'text' ? 'Текстовый' : 'Голосовой'}
            </button>
          ))}
        </div>
        <label className="nav-field" htmlFor={nameId}>
          Название канала
        </label>
        <input
          id={nameId}
          className="nav-input"
          placeholder="название-канала"
          maxLength={CHANNEL_NAME_MAX}
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={submitsOnEnter(submit)}
        />
        {categories.length > 0 ? (
          <>
            <label className="nav-field" htmlFor={sectionId}>
              Раздел
            </label>
            <select id={sectionId} className="nav-input" value={category} onChange={(event) => setCategory(event.target.value)}>
              <option value="">Без раздела</option>
              {categories.map((item) => (
                <option key={item.id} value={item.id}>
                  {item.name}
                </option>
              ))}
            </select>
          </>
        ) : null}
        <Toggle on={hidden} onToggle={setHidden} label="Приватный канал" desc="Владелец, админы и роли с правом «Доступ в закрытые каналы». Остальные видят замок." />
      </div>
    </Modal>
  );
}

export function CreateCategoryDialog({ onCreate, onClose }: { onCreate: (name: string) => Promise<boolean>; onClose: () => void }) {
  const [name, setName] = useState('');
  const { busy, run } = useCreation(onClose);
  const nameId = useId();
  const trimmed = name.trim();
  const submit = () => trimmed !== '' && void run(() => onCreate(trimmed));
  return (
    <Modal
      title="Создать раздел"
      onClose={onClose}
      можноЗакрыть={() => !busy}
      footer={<Footer busy={busy} ready={trimmed !== ''} label="Создать раздел" onClose={onClose} onSubmit={submit} />}
    >
      <div className="nav-form">
        <p className="nav-note">Раздел группирует каналы. Перетаскивайте каналы внутрь.</p>
        <label className="nav-field" htmlFor={nameId}>
          Название раздела
        </label>
        <input
          id={nameId}
          className="nav-input"
          placeholder="Например: Counter-Strike 2"
          maxLength={CHANNEL_NAME_MAX}
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={submitsOnEnter(submit)}
        />
      </div>
    </Modal>
  );
}
