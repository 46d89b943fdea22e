// The "Профиль сервера" page: description, traits, banner colour, who sees the card, and the banner
// and invite pictures the level opens, beside a live preview of the card members see.
import { useLayoutEffect, useMemo, useRef } from 'react';
import { useStore } from 'zustand';
import { UnsavedBar } from '../../../kit/UnsavedBar';
import { запрос } from '../../../services/api/apiClient';
import { GUILD_PROFILE_LIMITS, visibleGuildProfile } from '../../../shared/wire/guildProfile';
import { useApp } from '../../../store';
import { GuildProfileSurface } from '../../guildCard';
import { Section, Switch } from '../../settings';
import type { PageHandle } from '../guildPageTable';
import { useReportedDraft } from '../useReportedDraft';
import { createProfileEditor, profileFlags, PROFILE_TEXTS, repeatedTrait, type ProfileEditor } from './profileEditor';
import { ProfilePictures } from './ProfilePictures';
import { usePictureFraming } from './usePictureFraming';
import { usePageEditor } from './usePageEditor';
import './identity.css';

export interface GuildProfilePageProps {
  guildId: string;
  allowed: boolean;
  onDraftChange?: (handle: PageHandle | null) => void;
}

const PALETTE = [
  ['Песок', '#c8a27c'],
  ['Малина', '#e8317f'],
  ['Алый', '#d9363e'],
  ['Янтарь', '#e07a22'],
  ['Мёд', '#e3b52c'],
  ['Слива', '#7e4a9e'],
  ['Небо', '#1597e5'],
  ['Мята', '#2fc2a8'],
  ['Мох', '#4f7a1f'],
  ['Графит', '#2a2b2f'],
] as const;
const SAMPLE_TRAITS = ['Рейды', 'Голос вечером', 'Без спама', 'Турниры', 'Новичкам рады'];

/** Placeholders for the empty trait fields: the samples not typed yet, then a plain word. */
function placeholders(traits: readonly string[]): string[] {
  const left = SAMPLE_TRAITS.filter((sample) => !traits.some((trait) => trait.trim() === sample));
  return traits.map((trait) => (trait.trim() === '' ? (left.shift() ?? 'Черта') : ''));
}

function Page({ editor, guildId, allowed, onDraftChange }: { editor: ProfileEditor; guildId: string; allowed: boolean; onDraftChange?: (handle: PageHandle | null) => void }) {
  const state = useStore(editor);
  const guild = useApp((app) => (app.guild?.id === guildId ? app.guild : null));
  const level = guild?.level ?? 'без буста';
  const flags = profileFlags(state);
  const framing = usePictureFraming(editor, level);
  const working = useRef(false);
  useLayoutEffect(() => {
    working.current = framing.working;
  });
  const actions = useMemo(
    () => ({
      save: () => editor.save(),
      reset: () => {
        const { picture, animation, busy } = editor.getState();
        if (busy) return;
        if (working.current || picture || animation) return editor.setState({ error: 'Сначала завершите обрезку или отложите проверку загрузки изображения.' });
        void editor.load('reset');
      },
    }),
    [editor],
  );
  const waiting = state.picture !== null || state.animation !== null || framing.working;
  const reported = { dirty: flags.dirty || flags.unknown || waiting, busy: state.busy, unknown: flags.unknown, invalid: flags.parsed === null || state.review || waiting, refusal: state.error };
  const guard = useReportedDraft(onDraftChange, flags.dirty || state.phase === 'loading' || flags.unknown || waiting || state.busy, reported, actions);

  if (!allowed) return <p className="gs-alert">Право менять профиль сервера больше недоступно. Редактор можно закрыть. Это не отменяет уже отправленную запись.</p>;
  if (state.phase === 'loading') return <p role="status">Загрузка профиля…</p>;
  if (state.phase === 'failed' || !state.receipt) {
    return (
      <div className="gs-alert" role="alert">
        <p>Профиль пока не загружен.</p>
        {state.error ? <p>{state.error}</p> : null}
        <button type="button" className="gs-button" onClick={() => void editor.load('reset')}>
          {state.pending ? 'Проверить, что сохранилось' : 'Повторить загрузку'}
        </button>
      </div>
    );
  }
  const { draft, receipt } = state;
  const off = state.busy || flags.unknown || state.review;
  const repeated = repeatedTrait(draft.traits);
  const traits = [...draft.traits, ...Array(GUILD_PROFILE_LIMITS.traits).fill('')].slice(0, GUILD_PROFILE_LIMITS.traits);
  const hints = placeholders(traits);
  const setTrait = (index: number, value: string) => editor.edit({ traits: traits.map((trait, i) => (i === index ? value : trait)) });
  const saved = receipt.profile;
  const inPalette = draft.bannerColor === null || PALETTE.some(([, colour]) => colour === draft.bannerColor);
  return (
    <div className="set-page tag-page">
      {state.review ? (
        <div className="gs-review" role="status">
          <p>Сохранено сейчас</p>
          <p>{saved.description || 'Описание не задано'}</p>
          <p>{saved.traits.length > 0 ? saved.traits.join(', ') : 'Черты не заданы'}</p>
          <p>{saved.private ? 'Профиль закрыт' : 'Профиль открыт'}</p>
          <p>{saved.bannerColor ? `Цвет: ${saved.bannerColor}` : 'Цвет: по умолчанию'}</p>
          <button type="button" className="gs-button" onClick={editor.backToDraft}>
            Вернуться к черновику
          </button>
        </div>
      ) : null}
      {flags.unknown ? (
        <div className="gs-alert" role="alert">
          <p>{PROFILE_TEXTS.unknown}</p>
          <button type="button" className="gs-button" disabled={state.busy} onClick={() => void editor.load('verify')}>
            Проверить, что сохранилось
          </button>
        </div>
      ) : state.error ? (
        <p className="gs-error" role="alert">
          {state.error}
        </p>
      ) : null}
      {state.notice ? <p role="status">{state.notice}</p> : null}
      <Section title="Описание сервера">
        <label className="gs-field" data-настройка="Описание сервера">
          <textarea rows={4} maxLength={GUILD_PROFILE_LIMITS.description} value={draft.description} placeholder="О чём сервер и кого здесь ждут" disabled={off} aria-label="Описание сервера" onChange={(event) => editor.edit({ description: event.target.value })} />
          <span className="gs-counter">
            {draft.description.length}/{GUILD_PROFILE_LIMITS.description}
          </span>
        </label>
      </Section>
      <Section title="Черты сервера" hint="До пяти черт, до 32 символов в каждой — они встают плашками под описанием.">
        <div className="profile-traits">
          {traits.map((trait, i) => (
            <input key={i} value={trait} maxLength={GUILD_PROFILE_LIMITS.trait} placeholder={hints[i]} aria-label={`Черта ${i + 1} из 5`} disabled={off} aria-invalid={repeated !== null && trait.trim() === repeated ? true : undefined} onChange={(event) => setTrait(i, event.target.value)} />
          ))}
        </div>
        {repeated ? (
          <p className="gs-error" role="alert">
            Черта «{repeated}» уже есть — оставьте одну.
          </p>
        ) : null}
      </Section>
      <Section title="Фон баннера" hint="Стоит над названием в карточке, пока нет картинки. Первый — по цвету значка.">
        <div className="tag-tiles" role="radiogroup" aria-label="Фон баннера">
          <button type="button" role="radio" aria-checked={draft.bannerColor === null} className="tag-tile profile-swatch" disabled={off} aria-label="По цвету значка" onClick={() => editor.edit({ bannerColor: null })} />
          {PALETTE.map(([name, colour]) => (
            <button key={colour} type="button" role="radio" aria-checked={draft.bannerColor === colour} className="tag-tile profile-swatch" style={{ background: colour }} disabled={off} aria-label={`Фон «${name}»`} onClick={() => editor.edit({ bannerColor: colour })} />
          ))}
          <label className="tag-tile tag-own" title="Свой" aria-checked={!inPalette} role="radio">
            <input type="color" aria-label="Свой" disabled={off} value={draft.bannerColor ?? '#c8a27c'} onChange={(event) => editor.edit({ bannerColor: event.target.value })} />
          </label>
        </div>
      </Section>
      <Switch
        label="Закрытый профиль сервера"
        desc={receipt.owner ? 'Отключая, вы открываете название, описание и оформление всем вошедшим пользователям, у которых есть ссылка на профиль. Это не создаёт приглашение.' : 'Публичность меняет только владелец сервера.'}
        on={draft.private}
        disabled={off || !receipt.owner}
        onToggle={(value) => editor.edit({ private: value })}
      />
      <ProfilePictures editor={editor} framing={framing} level={level} off={off} />
      <section className="set-section" aria-label="Предпросмотр карточки">
        <p className="set-hint">{draft.private ? 'Так профиль видят участники сервера. Остальные по нажатию на тег увидят только сам тег.' : 'Так профиль видят все вошедшие — по нажатию на тег сервера у имени.'}</p>
        <div className="profile-preview">
          <GuildProfileSurface profile={{ ...visibleGuildProfile(draft, level), id: guildId, name: guild?.name ?? '', icon: guild?.icon ?? null, level, createdAt: new Date(0).toISOString(), traits: draft.traits }} />
        </div>
      </section>
      {onDraftChange ? null : (
        <UnsavedBar open={flags.dirty || flags.unknown || waiting} тревога={guard.тревога} сохраняется={state.busy} отказ={state.error} saveDisabled={off || !flags.dirty || flags.parsed === null || waiting} onSave={() => void editor.save()} onReset={actions.reset} />
      )}
    </div>
  );
}


export function GuildProfilePage({ guildId, allowed, onDraftChange }: GuildProfilePageProps) {
  const editor = usePageEditor((may) => createProfileEditor(guildId, запрос, may, () => useApp.getState().guild?.level ?? 'без буста'), allowed);
  return <Page editor={editor} guildId={guildId} allowed={allowed} onDraftChange={onDraftChange} />;
}
