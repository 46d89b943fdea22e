// One's own look on one server inside the profile editor: empty fields show the account look, each
// field says whose it is, and a field the member may not set is locked rather than hidden.
import { Lock } from '@phosphor-icons/react';
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { UnsavedBar } from '../../../kit/UnsavedBar';
import { запрос } from '../../../services/api/apiClient';
import { useSession } from '../../../services/session/useSession';
import type { SessionUser } from '../../../services/session/meRecord';
import { фонПрофиляДоступен, эффектПрофиляДоступен, рамкаПрофиляДоступна } from '../../../shared/looks';
import { уровеньСЛьготой } from '../../../shared/personLevel';
import { BannerColour } from '../editor/BannerColour';
import { DecorTile } from '../editor/DecorTile';
import { useProfileEditorChrome } from '../editor/editorChrome';
import { OpenPicker, type PickerKind } from '../editor/OpenPicker';
import { AvatarZone, BannerZone } from '../editor/PictureZones';
import { PreviewCard } from '../editor/PreviewCard';
import { useStylesFold } from '../editor/StylesFold';
import { ThemeStrip } from '../editor/ThemeStrip';
import { usePictureJobs } from '../editor/usePictureJobs';
import { loadMemberLook, saveGuildLook } from './guildLookRequests';
import {
  current, normalisedCurrent, FIELD_STATE_TEXT, fieldState, FIELDS, firstGuildError, mayEdit, rebaseGuild, removedHere, resetAll, savedOf, withGuildField,
  type GuildDraft, type GuildField, type GuildRights, type GuildSaved,
} from './memberLook';

type Load = { вид: 'грузится' } | { вид: 'есть'; saved: GuildSaved; can: GuildRights } | { вид: 'не-участник' } | { вид: 'отказ'; текст: string };
const LOCKED_TIP = 'Свой облик на сервере входит в подписку.';
// The guild look field each picker writes.
const PICKED_FIELD = { frame: 'frame', nameplate: 'nameplate', nickStyle: 'nameStyle', фон: 'profileBg', эффект: 'profileEffect', рамкаКарточки: 'profileFrame' } as const satisfies Record<PickerKind, GuildField>;
type CardField = 'profileBg' | 'profileEffect' | 'profileFrame';
const CARD: readonly { field: CardField; kind: 'фон' | 'эффект' | 'рамкаКарточки'; title: string; empty: string; open: (value: string, level: string) => boolean }[] = [
  { field: 'profileBg', kind: 'фон', title: 'Сменить фон профиля', empty: 'Без фона', open: фонПрофиляДоступен },
  { field: 'profileEffect', kind: 'эффект', title: 'Сменить эффект профиля', empty: 'Без эффекта', open: эффектПрофиляДоступен },
  { field: 'profileFrame', kind: 'рамкаКарточки', title: 'Сменить рамку профиля', empty: 'Без рамки', open: рамкаПрофиляДоступна },
];

function accountValue(user: SessionUser, field: GuildField): string | null {
  const settings = (user.settings ?? {}) as Record<string, unknown>;
  const raw = field === 'nickname' ? null : (user[field] ?? settings[field]);
  return typeof raw === 'string' && raw !== '' ? raw : null;
}

const placeholderOf = (value: string | null, fallback: string) => {
  if (!value) return fallback;
  const flat = value.replace(/\s+/g, ' ').trim();
  return `Как в основном: ${flat.length > 48 ? `${flat.slice(0, 47)}…` : flat}`;
};

export function ServerProfileEditor({ guildId, guildName, onBack }: { guildId: string; guildName: string; onBack(): void }) {
  const user = useSession((state) => state.user);
  const [load, setLoad] = useState<Load>({ вид: 'грузится' });
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    const controller = new AbortController();
    void loadMemberLook(запрос, guildId, controller.signal).then((result) => {
      if (controller.signal.aborted) return;
      setLoad(result.вид === 'есть' ? { вид: 'есть', saved: savedOf(result.answer), can: result.answer.can } : result);
    });
    return () => controller.abort();
  }, [guildId, attempt]);
  const title = `Профиль сервера «${guildName}»`;
  useProfileEditorChrome({ canClose: true, title });
  if (!user) return null;
  if (load.вид === 'грузится') {
    return (
      <div className="pe-skeleton" aria-busy="true">
        {['Имя и описание', 'Бейджик', 'Аватар', 'Цвет баннера', 'Баннер профиля'].map((name) => <h4 key={name}>{name}</h4>)}
      </div>
    );
  }
  if (load.вид === 'не-участник') {
    return (
      <div className="pe-empty" role="alert">
        <p>Вы больше не участник этого сервера.</p>
        <button type="button" className="button" onClick={onBack}>К основному профилю</button>
      </div>
    );
  }
  if (load.вид === 'отказ') {
    return (
      <div className="pe-empty" role="alert">
        <p>{load.текст}</p>
        <button type="button" className="button" onClick={() => {
          setLoad({ вид: 'грузится' });
          setAttempt((count) => count + 1);
        }}>Повторить</button>
      </div>
    );
  }
  return <GuildEditor key={guildId} guildId={guildId} user={user} title={title} saved={load.saved} can={load.can} onSaved={(saved, can) => setLoad({ вид: 'есть', saved, can })} />;
}

function GuildEditor({ guildId, user, title, saved, can, onSaved }: { guildId: string; user: SessionUser; title: string; saved: GuildSaved; can: GuildRights; onSaved(saved: GuildSaved, can: GuildRights): void }) {
  const [draft, setDraft] = useState<GuildDraft>({});
  const [message, setMessage] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [picker, setPicker] = useState<PickerKind | null>(null);
  const [openedAt] = useState(Date.now);
  const level = уровеньСЛьготой(user.level, user.levelUntil, openedAt);
  const alive = useRef(true);
  useEffect(() => () => void (alive.current = false), []);
  const dirty = Object.keys(draft).length > 0;
  const fold = useStylesFold();
  const shake = useProfileEditorChrome({ canClose: !dirty, title, folded: fold.folded });
  const value = (field: GuildField) => current(draft, saved, field);
  const edit = (field: GuildField, next: string | null) => {
    setDraft((now) => withGuildField(now, saved, field, next));
    setMessage(null);
  };
  const pictures = usePictureJobs(
    (target) => value(target === 'лицо' ? 'avatar' : 'banner'),
    (target, url) => edit(target === 'лицо' ? 'avatar' : 'banner', url),
  );
  // A picture job for a field that became locked is dropped.
  const picturesOpen = mayEdit('avatar', can);
  const { cancelAll } = pictures;
  useEffect(() => {
    if (!picturesOpen) cancelAll();
  }, [picturesOpen, cancelAll]);
  // So is an open picker whose field became locked.
  const pickerOpen = picker !== null && mayEdit(PICKED_FIELD[picker], can);
  const locked = <span className="pe-locked" title={LOCKED_TIP}><Lock size={12} aria-hidden /> Подписка</span>;
  const anySet = useMemo(() => FIELDS.some((field) => normalisedCurrent(draft, saved, field) !== null), [draft, saved]);

  const save = async () => {
    if (saving) return;
    const error = firstGuildError(draft);
    if (error) return setMessage(error);
    setSaving(true);
    const owner = user.steamId64;
    const result = await saveGuildLook(запрос, guildId, owner, draft, saved, can, () => alive.current && useSession.getState().user?.steamId64 === owner);
    if (!result) return;
    setSaving(false);
    setDraft((now) => rebaseGuild(now, result.saved));
    setPicker((open) => (open && mayEdit(PICKED_FIELD[open], result.can) ? open : null));
    onSaved(result.saved, result.can);
    setMessage(result.messages[0] ?? null);
  };

  const text = (field: 'nickname' | 'pronouns' | 'bio', max: number, fallback: string) => ({
    value: value(field) ?? '',
    placeholder: placeholderOf(field === 'nickname' ? null : accountValue(user, field), fallback),
    max,
    onChange: (next: string) => edit(field, next),
    disabled: mayEdit(field, can) ? undefined : field === 'nickname' ? 'На этом сервере нельзя менять своё прозвище' : LOCKED_TIP,
  });
  const shownValue = (field: GuildField) => {
    const own = normalisedCurrent(draft, saved, field);
    return own === null ? accountValue(user, field) : own === '' ? null : own;
  };
  const stateLine = (field: GuildField) => {
    const state = fieldState(normalisedCurrent(draft, saved, field));
    return (
      <span className="pe-state">
        {FIELD_STATE_TEXT[state]}
        {state === 'основной' ? null : <button type="button" className="button subtle" onClick={() => edit(field, null)}>{field === 'nickname' ? 'Вернуть имя' : 'Вернуть основное'}</button>}
      </span>
    );
  };
  /** What is worn on this server once saved: its own value laid over the account's. */
  const wornValue = (field: GuildField) => (saved[field] === null ? accountValue(user, field) : saved[field] || null);
  // A picker's none hides the account's item here, or is the account's none when it has nothing.
  const pick = (field: GuildField, next: string | null) => edit(field, next === null || next === '' ? removedHere(accountValue(user, field) !== null) : next);
  const opener = (kind: PickerKind, label: string) => <button type="button" className="button" onClick={() => setPicker(kind)}>{label}</button>;
  const decor = (field: GuildField, heading: string, open: ReactNode) => (
    <section key={field} data-field={field}>
      <h4>{heading}</h4>
      {mayEdit(field, can) ? (
        <>
          {open}
          {stateLine(field)}
          {shownValue(field) !== null ? <button type="button" className="button subtle" onClick={() => edit(field, removedHere(accountValue(user, field) !== null))}>Убрать здесь</button> : null}
        </>
      ) : locked}
    </section>
  );
  const face = { name: normalisedCurrent(draft, saved, 'nickname') ?? user.name, seed: user.steamId64, avatar: shownValue('avatar'), frame: shownValue('frame') };
  return (
    <div className="pe-layout" data-folded={fold.folded ? '' : undefined}>
      {fold.button}
      <div className="pe-styles" id={fold.stylesId}>
        <p className="pe-muted">Пустые поля — как в основном профиле. Изменения видны участникам этого сервера.</p>
        <section>
          <h4>Имя и описание</h4>
          <p className="pe-muted">{can.nickname ? 'Прозвище, обращение и «о себе» правятся в карточке. Прозвище — бесплатно.' : 'Правятся в карточке. Прозвище здесь менять нельзя — так решил сервер.'}</p>
          {(['nickname', 'pronouns', 'bio'] as const).filter((field) => normalisedCurrent(draft, saved, field) !== null).map((field) => (
            <div key={field} className="pe-field-line">
              <span>{value(field) || 'не задано'}</span>
              {stateLine(field)}
            </div>
          ))}
        </section>
        {decor('nameplate', 'Бейджик', opener('nameplate', 'Изменить бейджик'))}
        <section>
          <h4>Аватар</h4>
          {picturesOpen ? (
            <>
              <AvatarZone face={face} busy={pictures.busy !== null} onFile={(file) => pictures.choose('лицо', file)} remove={null} onRemove={() => undefined} />
              {stateLine('avatar')}
            </>
          ) : locked}
        </section>
        {decor('frame', 'Украшение аватара', opener('frame', 'Выбрать рамку аватара'))}
        <section>
          <h4>Цвет баннера</h4>
          {mayEdit('bannerColor', can) ? (
            <>
              <BannerColour label="Цвет баннера на сервере" value={value('bannerColor') ?? ''} fallback={accountValue(user, 'bannerColor')} avatar={face.avatar} banner={shownValue('banner')} seed={user.steamId64} onChange={(colour) => edit('bannerColor', colour)} />
              {stateLine('bannerColor')}
            </>
          ) : locked}
        </section>
        <section>
          <h4>Баннер профиля</h4>
          {picturesOpen ? (
            <>
              <BannerZone banner={shownValue('banner') ?? ''} colour={shownValue('bannerColor') ?? ''} busy={pictures.busy !== null} onFile={(file) => pictures.choose('баннер', file)} remove={null} onRemove={() => undefined} />
              {stateLine('banner')}
            </>
          ) : locked}
        </section>
        {pictures.message ? <p className="pe-message" role="alert">{pictures.message}</p> : null}
        {CARD.map(({ field, kind, title, empty, open }) => {
          const shown = shownValue(field) ?? '';
          return decor(field, title, <DecorTile label={title} empty={empty} value={shown} locked={shown !== '' && !open(shown, level)} onOpen={() => setPicker(kind)} />);
        })}
        {decor('nameStyle', 'Стиль отображаемого имени', opener('nickStyle', 'Выбрать шрифт, эффект и цвета'))}
        <section>
          <h4>Тема профиля</h4>
          <ThemeStrip background={shownValue('profileBg') ?? ''} available={(theme) => фонПрофиляДоступен(theme, level)} onApply={(theme) => edit('profileBg', theme)} disabled={mayEdit('profileBg', can) ? undefined : LOCKED_TIP} />
        </section>
        {anySet ? <button type="button" className="button" onClick={() => setDraft((now) => resetAll(now, saved))}>Вернуть всё основное</button> : null}
      </div>
      <div className="pe-side pe-side-pinned">
        <PreviewCard
          look={{
            ...face, nameplate: shownValue('nameplate'),
            nameStyle: shownValue('nameStyle'), background: shownValue('profileBg') ?? '', effect: shownValue('profileEffect') ?? '', cardFrame: shownValue('profileFrame') ?? '', bannerColor: shownValue('bannerColor'), banner: shownValue('banner'), pronouns: shownValue('pronouns') ?? '', bio: shownValue('bio') ?? '',
          }}
          name={text('nickname', 32, user.name || 'Прозвище')}
          pronouns={text('pronouns', 40, 'Обращение')}
          bio={text('bio', 300, 'Расскажите о себе')}
        />
      </div>
      <UnsavedBar open={dirty} тревога={shake} сохраняется={saving} отказ={message} onReset={() => {
        pictures.cancelAll();
        setDraft({});
      }} onSave={() => void save()} вид="профиль" />
      {!dirty && message ? <p className="pe-message" role="alert">{message}</p> : null}
      {pictures.cropper}
      {picker && pickerOpen ? (
        <OpenPicker
          kind={picker}
          start={shownValue(PICKED_FIELD[picker])}
          worn={wornValue(PICKED_FIELD[picker])}
          background={shownValue('profileBg') ?? ''}
          cardFrame={shownValue('profileFrame') ?? ''}
          face={face}
          level={level}
          onApply={(next) => {
            pick(PICKED_FIELD[picker], next);
            setPicker(null);
          }}
          onClose={() => setPicker(null)}
        />
      ) : null}
    </div>
  );
}
