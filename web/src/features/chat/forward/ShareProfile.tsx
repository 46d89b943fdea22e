// "Поделиться профилем": a person's profile link into up to five conversations and channels. Every
// place keeps its one attempt: a refusal may be repeated, a send in doubt is only checked, and the
// words and places stay as they were once something went out.
import { useEffect, useRef, useState } from 'react';
import { Avatar } from '../../../kit/Avatar';
import * as store from '../../../store';
import { useForwardOptions } from './useForwardOptions';
import { useForwardTargets } from './useForwardTargets';
import { SendWindow } from './SendWindow';
import { useLinkCopy } from './useLinkCopy';
import { usePickedTargets } from './usePickedTargets';

export interface SharedProfile {
  steamId64: string;
  name: string;
  avatar: string | null;
  limited: boolean;
}

type Busy = 'send' | 'check' | 'both' | null;

function buttonLabel(busy: Busy, attempted: boolean, doubtful: boolean, refused: boolean): string {
  if (busy === 'send') return 'Отправляю…';
  if (busy === 'check') return 'Проверяю доставку…';
  if (busy === 'both') return 'Проверяю и отправляю…';
  if (!attempted) return 'Отправить';
  if (doubtful && refused) return 'Проверить и повторить';
  return doubtful ? 'Проверить доставку' : 'Повторить';
}

function ProfileSummary({ profile, link }: { profile: SharedProfile; link: string | null }) {
  const { field, ...copy } = useLinkCopy(link);
  return (
    <div className="share-summary">
      <Avatar name={profile.name} seed={profile.steamId64} src={profile.avatar} size={40} />
      <div className="share-summary-text">
        <strong>{profile.name}</strong>
        <span className="share-summary-kind">{profile.limited ? 'Доступ ограничен' : 'Профиль QUORIN'}</span>
        <span className="share-summary-note">
          {!link
            ? 'Ссылка недоступна. Откройте профиль заново.'
            : profile.limited
              ? 'Доступ к профилю ограничен. Отправка ссылки не меняет настройки приватности.'
              : 'Каждый получатель увидит только доступные ему данные.'}
        </span>
        {copy.status ? (
          <span className="share-copy-status" role="status">
            {copy.status}
          </span>
        ) : null}
        {copy.fieldShown && link ? <input ref={field} className="share-link-field" aria-label="Ссылка на профиль" readOnly value={link} /> : null}
      </div>
      {link ? (
        <button type="button" className="button secondary small" disabled={copy.busy} onClick={() => void copy.run()}>
          Копировать
        </button>
      ) : null}
    </div>
  );
}

export function ShareProfile({ profile, onClose, portalRoot }: { profile: SharedProfile; onClose: () => void; portalRoot?: HTMLElement | null }) {
  const { load, retry } = useForwardTargets();
  const { options } = useForwardOptions(null, load);
  const link = store.profileLink(profile.steamId64);
  const share = useRef<store.ProfileShare | null>(null);
  const live = useRef(true);
  const [comment, setComment] = useState('');
  const [busy, setBusy] = useState<Busy>(null);
  const [results, setResults] = useState<Record<string, store.SendResult>>({});
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      share.current?.cancel();
      share.current = null;
    };
  }, []);

  const attempted = Object.keys(results).length > 0;
  const { picked, toggle } = usePickedTargets(() => attempted || busy !== null);
  const failed = picked.filter((key) => results[key] && !results[key].ок);
  const doubtful = failed.some((key) => results[key].неизвестно);
  const refused = failed.some((key) => !results[key].неизвестно);

  const nameOf = (key: string) => options.find((option) => option.key === key)?.label ?? '';

  const send = async () => {
    const due = picked.filter((key) => !results[key]?.ок);
    if (!link || busy || due.length === 0) return;
    share.current ??= store.createProfileShare(profile.steamId64, () => live.current);
    const sender = share.current;
    if (!sender) return;
    setBusy(!attempted ? 'send' : doubtful && refused ? 'both' : doubtful ? 'check' : 'send');
    const settled = await Promise.all(due.map(async (key) => [key, await sender.send(options.find((option) => option.key === key)?.id ?? '', comment, attempted)] as const));
    if (!live.current) return;
    setBusy(null);
    const next = { ...results, ...Object.fromEntries(settled) };
    setResults(next);
    if (picked.every((key) => next[key]?.ок)) {
      const names = picked.map(nameOf).filter(Boolean);
      store.showToast({ id: `profile-shared-${profile.steamId64}`, authorName: 'Профиль отправлен', preview: names.join(', ') });
      onClose();
    }
  };

  return (
    <SendWindow
      title="Поделиться профилем"
      subtitle="Выберите переписки, группы или каналы."
      onClose={onClose}
      portalRoot={portalRoot}
      summary={<ProfileSummary profile={profile} link={link} />}
      failure={
        failed.length > 0 && !busy
          ? {
              heading: doubtful ? 'Отправка не подтверждена' : 'Не удалось отправить профиль',
              paragraphs: [
                failed.map((key) => `${nameOf(key)} — ${results[key].почему ?? 'не удалось'}`).join('; '),
                doubtful
                  ? 'Проверка доставки ищет отправленное сообщение и не отправляет его повторно. Если был явный отказ, можно повторить исходное сообщение.'
                  : 'Повтор отправит исходное сообщение оставшимся получателям.',
                'Комментарий сохранён. Чтобы изменить его или выбрать других получателей, откройте окно заново.',
              ],
            }
          : null
      }
      comment={{ value: comment, onChange: setComment, readOnly: attempted || busy !== null }}
      button={{ label: buttonLabel(busy, attempted, doubtful, refused), disabled: !link || busy !== null || picked.length === 0 }}
      picker={{ profile: true, options, load, retry, sourceNsfw: false, picked, toggle, lockedReason: (key) => (results[key] && !results[key].ок ? results[key].почему : undefined) }}
      onSend={() => void send()}
    />
  );
}
