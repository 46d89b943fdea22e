// The account profile editor: the styles column on the left, the live card on the right, and one
// save that runs the plan's requests in order and keeps in the draft whatever did not go through.
import { useMemo, useRef, useState } from 'react';
import { UnsavedBar } from '../../../kit/UnsavedBar';
import { useSession } from '../../../services/session/useSession';
import type { SessionUser } from '../../../services/session/meRecord';
import { фонПрофиляДоступен, эффектПрофиляДоступен, рамкаПрофиляДоступна } from '../../../shared/looks';
import { уровеньСЛьготой } from '../../../shared/personLevel';
import { saveSettings } from '../../../store';
import { firstFieldError, rebase, savedFields, savePlan, steamPicture, withField, type AccountDraft, type AccountField, type AccountFields } from './accountDraft';
import { runSavePlan } from './accountSave';
import { useProfileEditorChrome } from './editorChrome';
import { setFrame, setNameplate, setNameStyle } from './lookRequests';
import { BannerColour } from './BannerColour';
import { DecorTile } from './DecorTile';
import { OpenPicker, type PickerKind } from './OpenPicker';
import { AvatarZone, BannerZone } from './PictureZones';
import { PreviewCard } from './PreviewCard';
import { TagSection } from './TagSection';
import { useStylesFold } from './StylesFold';
import { ThemeStrip } from './ThemeStrip';
import { WidgetBoard } from './WidgetBoard';
import { usePictureJobs } from './usePictureJobs';

// The draft field each picker writes.
const PICKED_FIELD = { frame: 'рамка', nameplate: 'подложка', nickStyle: 'стильНика', фон: 'фон', эффект: 'эффект', рамкаКарточки: 'рамкаКарточки' } as const satisfies Record<PickerKind, AccountField>;

const MOTIONS = [['', 'Нет'], ['turn', 'Вращение'], ['sway', 'Покачивание'], ['pulse', 'Пульс']] as const;

export function ProfileEditor() {
  const user = useSession((state) => state.user);
  return user ? <AccountEditor key={user.steamId64} user={user} /> : null;
}

function AccountEditor({ user }: { user: SessionUser }) {
  const saved = useMemo(() => savedFields(user), [user]);
  const [draft, setDraft] = useState<AccountDraft>({});
  const [tryOn, setTryOn] = useState<AccountDraft>({});
  const [message, setMessage] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [picker, setPicker] = useState<PickerKind | null>(null);
  const alive = useRef(true);
  const dirty = Object.keys(draft).length > 0 || Object.keys(tryOn).length > 0;
  const fold = useStylesFold();
  const shake = useProfileEditorChrome({ canClose: !dirty, folded: fold.folded });
  const [openedAt] = useState(Date.now);
  const level = уровеньСЛьготой(user.level, user.levelUntil, openedAt);
  const local = user.provider === 'local';
  const value = <F extends AccountField>(field: F): AccountFields[F] => (field in draft ? draft[field] : saved[field]) as AccountFields[F];
  const shown = <F extends AccountField>(field: F): AccountFields[F] => (field in tryOn ? tryOn[field] : value(field)) as AccountFields[F];
  const edit = <F extends AccountField>(field: F, next: AccountFields[F]) => {
    setDraft((current) => withField(current, saved, field, next));
    setMessage(null);
  };
  // A value applied replaces what was being tried on in its place.
  const apply = <F extends AccountField>(field: F, next: AccountFields[F]) => {
    edit(field, next);
    setTryOn((layer) => Object.fromEntries(Object.entries(layer).filter(([key]) => key !== field)));
  };
  const tryOnField = (field: AccountField, next: string) => setTryOn((layer) => ({ ...layer, [field]: next }));

  const pictures = usePictureJobs(
    (target) => (target === 'лицо' ? value('лицо') : value('баннер')),
    (target, url) => (target === 'лицо' ? edit('лицо', url) : edit('баннер', url)),
  );
  const steam = local ? null : steamPicture(user);
  const avatarRemoval = local ? (value('лицо') ? 'Убрать аватар' : null) : value('лицо') !== steam ? 'Вернуть аватар Steam' : null;

  const save = async () => {
    if (saving) return;
    const error = firstFieldError(draft, local);
    if (error) return setMessage(error);
    setSaving(true);
    const owner = user.steamId64;
    const stillHere = () => alive.current && useSession.getState().user?.steamId64 === owner;
    const messages = await runSavePlan(savePlan(draft, user), {
      updateProfile: (body) => useSession.getState().updateProfile(body),
      saveSettings: (patch) => saveSettings(patch, { сразу: true }),
      setFrame,
      setNameplate,
      setNameStyle,
      alive: stillHere,
    });
    if (messages === null) return;
    setSaving(false);
    const fresh = useSession.getState().user;
    if (fresh) setDraft((current) => rebase(current, savedFields(fresh)));
    setMessage(messages[0] ?? null);
  };
  const reset = () => {
    pictures.cancelAll();
    setDraft({});
    setTryOn({});
    setMessage(null);
  };

  const face = { name: shown('имя') || user.name, seed: user.steamId64, avatar: shown('лицо'), frame: shown('рамка') };
  return (
    <div className="pe-layout" data-folded={fold.folded ? '' : undefined} ref={(node) => void (alive.current = node !== null)}>
      {fold.button}
      <div className="pe-styles" id={fold.stylesId}>
        <section>
          <h4>Бейджик</h4>
          <button type="button" className="button" onClick={() => setPicker('nameplate')}>Изменить бейджик</button>
          {value('подложка') ? <button type="button" className="button subtle" onClick={() => apply('подложка', null)}>Снять бейджик</button> : null}
        </section>
        <TagSection actor={user.steamId64} recorded={user.guildTag} />
        <section>
          <h4>Аватар и украшение</h4>
          <AvatarZone face={face} busy={pictures.busy !== null} onFile={(file) => pictures.choose('лицо', file)} remove={avatarRemoval} onRemove={() => edit('лицо', local ? null : steam)} />
          <button type="button" className="button" onClick={() => setPicker('frame')}>Выбрать рамку аватара</button>
          {value('рамка') ? <button type="button" className="button subtle" onClick={() => apply('рамка', null)}>Снять рамку</button> : null}
        </section>
        <section>
          <h4>Анимация аватара</h4>
          <div role="radiogroup" aria-label="Анимация аватара" className="pe-chips">
            {MOTIONS.map(([key, label]) => (
              <button key={key} type="button" role="radio" aria-checked={shown('движениеАватара') === key} className="pe-chip" onClick={() => (key === '' || level === 'подписка' ? edit('движениеАватара', key) : setTryOn((layer) => ({ ...layer, движениеАватара: key })))}>
                {label}
              </button>
            ))}
          </div>
        </section>
        <section>
          <h4>Цвет баннера</h4>
          <BannerColour label="Цвет баннера" value={value('цветБаннера')} avatar={shown('лицо')} banner={shown('баннер') || null} seed={user.steamId64} onChange={(colour) => edit('цветБаннера', colour)} />
          {value('цветБаннера') ? <button type="button" className="button subtle" onClick={() => edit('цветБаннера', '')}>Убрать цвет</button> : null}
        </section>
        <section>
          <h4>Баннер профиля</h4>
          <BannerZone banner={shown('баннер')} colour={shown('цветБаннера')} busy={pictures.busy !== null} onFile={(file) => pictures.choose('баннер', file)} remove={value('баннер') ? 'Убрать картинку' : null} onRemove={() => edit('баннер', '')} />
        </section>
        {pictures.message ? <p className="pe-message" role="alert">{pictures.message}</p> : null}
        <section>
          <h4>Фон и эффект профиля</h4>
          <DecorTile label="Сменить фон профиля" empty="Без фона" value={shown('фон')} locked={shown('фон') !== '' && !фонПрофиляДоступен(shown('фон'), level)} onOpen={() => setPicker('фон')} onRemove={() => apply('фон', '')} />
          <DecorTile label="Сменить эффект профиля" empty="Без эффекта" value={shown('эффект')} locked={shown('эффект') !== '' && !эффектПрофиляДоступен(shown('эффект'), level)} onOpen={() => setPicker('эффект')} onRemove={() => apply('эффект', '')} />
        </section>
        <section>
          <h4>Рамка профиля</h4>
          <DecorTile label="Сменить рамку профиля" empty="Без рамки" value={shown('рамкаКарточки')} locked={shown('рамкаКарточки') !== '' && !рамкаПрофиляДоступна(shown('рамкаКарточки'), level)} onOpen={() => setPicker('рамкаКарточки')} onRemove={() => apply('рамкаКарточки', '')} />
        </section>
        <section>
          <h4>Стиль отображаемого имени</h4>
          <button type="button" className="button" onClick={() => setPicker('nickStyle')}>Выбрать шрифт, эффект и цвета</button>
          {value('стильНика') ? <button type="button" className="button subtle" onClick={() => apply('стильНика', null)}>Снять: стиль имени</button> : null}
        </section>
        <section>
          <h4>Тема профиля</h4>
          <ThemeStrip background={shown('фон')} available={(theme) => фонПрофиляДоступен(theme, level)} onApply={(theme) => apply('фон', theme)} onPreview={(theme) => tryOnField('фон', theme)} />
        </section>
      </div>
      <div className="pe-side">
        {Object.keys(tryOn).length > 0 ? (
          <div className="pe-tryon" role="status">
            Только вам · не сохраняется
            <button type="button" className="button subtle" onClick={() => setTryOn({})}>Выйти из примерки</button>
          </div>
        ) : null}
        <PreviewCard
          look={{ ...face, nameplate: shown('подложка'), nameStyle: shown('стильНика'), bannerColor: shown('цветБаннера') || null, banner: shown('баннер') || null, background: shown('фон'), effect: shown('эффект'), cardFrame: shown('рамкаКарточки'), pronouns: shown('обращение'), bio: shown('осебе') }}
          name={{ value: value('имя'), placeholder: 'Имя', max: 32, onChange: (next) => edit('имя', next), disabled: local ? undefined : 'Имя приходит из Steam и меняется там' }}
          pronouns={{ value: value('обращение'), placeholder: 'Обращение', max: 40, onChange: (next) => edit('обращение', next) }}
          bio={{ value: value('осебе'), placeholder: 'Расскажите о себе', max: 300, onChange: (next) => edit('осебе', next) }}
        />
        <WidgetBoard value={value('виджеты')} onChange={(text) => edit('виджеты', text)} />
        {local ? null : <p className="pe-muted">Имя приходит из Steam. Аватар можно поставить свой — вход через Steam его не заменит.</p>}
      </div>
      <UnsavedBar open={dirty} тревога={shake} сохраняется={saving} отказ={message} onReset={reset} onSave={() => void save()} вид="профиль" />
      {!dirty && message ? <p className="pe-message" role="alert">{message}</p> : null}
      {pictures.cropper}
      {picker ? (
        <OpenPicker
          kind={picker}
          start={value(PICKED_FIELD[picker])}
          worn={saved[PICKED_FIELD[picker]]}
          background={value('фон')}
          cardFrame={value('рамкаКарточки')}
          face={face}
          level={level}
          onApply={(next) => {
            apply(PICKED_FIELD[picker], next as never);
            setPicker(null);
          }}
          onPreview={(next) => {
            tryOnField(PICKED_FIELD[picker], next);
            setPicker(null);
          }}
          onClose={() => setPicker(null)}
        />
      ) : null}
    </div>
  );
}
