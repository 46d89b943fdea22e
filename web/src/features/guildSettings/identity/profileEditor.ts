// The server profile page's state: the receipt and its revision, the draft, and a write whose answer
// was lost kept pending until a resolve settles it; pictures go up under a nonce of their own, so a
// repeated upload is the same upload.
import { createStore } from 'zustand/vanilla';
import type { RequestOutcome } from '../../../services/api/apiClient';
import { uploadQuotaRefusalText, текстКодаОтказа } from '../../../services/refusals/refusalTexts';
import type { ReceiptKind } from './pictureChecks';
import {
  EMPTY_GUILD_PROFILE,
  guildProfileFieldsSchema,
  guildProfileMediaReceiptSchema,
  guildProfileReceiptSchema,
  guildProfileResolutionReceiptSchema,
  оформлениеОткрыто,
  type GuildProfileFields,
} from '../../../shared/wire/guildProfile';

export const PROFILE_TEXTS = {
  loadRefused: 'Профиль не загрузился. Повторите загрузку.',
  loadFailedPending: 'Профиль не загрузился. Исход прежней записи не подтверждён. Повторите проверку.',
  loadFailed: 'Профиль не загрузился. Проверьте соединение и повторите.',
  verified: 'Актуальный профиль загружен. Сверьте его с черновиком перед сохранением.',
  invalid: 'Проверьте описание, цвет и черты: их должно быть не больше пяти, без повторов.',
  ceiling: 'Достигнут предел версий профиля. Новую правку сейчас сохранить нельзя.',
  conflict: 'Другой управляющий изменил профиль. Загрузите актуальную версию — ваш черновик сохранён.',
  refused: 'Сервер отклонил правку. Черновик сохранён.',
  unknown: 'Исход сохранения неизвестен. Проверьте сохранение перед повторной записью.',
  uploadClosed: 'Загрузка этого оформления сейчас недоступна.',
  uploadUnknown: 'Результат загрузки неизвестен. Повторите эту загрузку для проверки той же квитанции.',
  uploadException: 'Результат загрузки неизвестен. Проверьте ту же квитанцию перед новой загрузкой.',
  uploadPut: 'Проверка отложена. Изображение пока не применено к профилю.',
  animationClosed: 'Анимация сейчас недоступна. Подтверждённый постер сохранён в черновике.',
  expired: 'Срок проверки квитанции истёк. Отложите проверку и выберите изображение заново.',
} as const;

/** How long a receipt may still be sent or checked again. */
export const RECEIPT_LIFETIME_MS = 24 * 60 * 60 * 1000;

export type PictureKind = 'banner' | 'inviteSplash';
export interface PictureReceipt {
  kind: ReceiptKind;
  file: Blob;
  nonce: string;
  createdAt: number;
  /** An animation's crop, "x,y,w,h" in millionths. */
  frame?: string;
}
type Receipt = { profile: GuildProfileFields & { guildId: string; revision: number }; owner: boolean };

export interface ProfilePageState {
  phase: 'loading' | 'failed' | 'loaded';
  receipt: Receipt | null;
  draft: GuildProfileFields;
  busy: boolean;
  pending: { expectedRevision: number; desired: GuildProfileFields } | null;
  review: boolean;
  error: string | null;
  notice: string | null;
  /** An upload whose outcome is not known: checked again with the same nonce. */
  picture: PictureReceipt | null;
  /** The animation set aside with a banner: sent once its still is confirmed. */
  animation: PictureReceipt | null;
  pictureError: string | null;
}

type Request = (path: string, init?: RequestInit) => Promise<RequestOutcome>;
const FIELDS = Object.keys(EMPTY_GUILD_PROFILE) as (keyof GuildProfileFields)[];
const fieldsOf = (profile: GuildProfileFields): GuildProfileFields => Object.fromEntries(FIELDS.map((key) => [key, profile[key]])) as GuildProfileFields;
const sameField = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);
const cleanTraits = (traits: readonly string[]) => traits.map((trait) => trait.trim()).filter((trait) => trait !== '');
const comparable = (fields: GuildProfileFields) => ({ ...fields, traits: cleanTraits(fields.traits) });
const sameProfile = (a: GuildProfileFields, b: GuildProfileFields) => FIELDS.every((key) => sameField(comparable(a)[key], comparable(b)[key]));
const newNonce = () => crypto.randomUUID().replaceAll('-', '');

export function profileFlags(state: ProfilePageState) {
  const parsed = guildProfileFieldsSchema.safeParse(comparable(state.draft));
  const dirty = !!state.receipt && !sameProfile(state.draft, fieldsOf(state.receipt.profile));
  return { dirty, parsed: parsed.success ? parsed.data : null, unknown: state.pending !== null };
}

/** The first repeated trait after trimming, or null. */
export function repeatedTrait(traits: readonly string[]): string | null {
  const seen = new Set<string>();
  for (const trait of cleanTraits(traits)) {
    if (seen.has(trait)) return trait;
    seen.add(trait);
  }
  return null;
}

export function createProfileEditor(guildId: string, request: Request, allowed: () => boolean, level: () => unknown, now: () => number = () => Date.now()) {
  const store = createStore<ProfilePageState>(() => ({ phase: 'loading', receipt: null, draft: { ...EMPTY_GUILD_PROFILE }, busy: false, pending: null, review: false, error: null, notice: null, picture: null, animation: null, pictureError: null }));
  const base = `/api/guilds/${encodeURIComponent(guildId)}`;
  const set = (patch: Partial<ProfilePageState>) => store.setState(patch);
  let generation = 0;

  async function read(pending: ProfilePageState['pending']): Promise<Receipt | string> {
    try {
      const outcome = pending
        ? await request(`${base}/profile/resolve`, { method: 'POST', body: JSON.stringify({ expectedRevision: pending.expectedRevision }), headers: { 'content-type': 'application/json' } })
        : await request(`${base}/settings/profile`, { cache: 'no-store' });
      if (!outcome.ok) return текстКодаОтказа(outcome.отказ) ?? PROFILE_TEXTS.loadRefused;
      const body = await outcome.json();
      const parsed = (pending ? guildProfileResolutionReceiptSchema : guildProfileReceiptSchema).safeParse(body);
      if (!parsed.success || parsed.data.profile.guildId !== guildId || parsed.data.profile.revision < 1) return PROFILE_TEXTS.loadRefused;
      if (pending && ((parsed.data as { retiredRevision?: number }).retiredRevision !== pending.expectedRevision || parsed.data.profile.revision <= pending.expectedRevision)) return PROFILE_TEXTS.loadRefused;
      return { profile: parsed.data.profile, owner: parsed.data.owner };
    } catch {
      return pending ? PROFILE_TEXTS.loadFailedPending : PROFILE_TEXTS.loadFailed;
    }
  }

  async function load(kind: 'reset' | 'verify' = 'reset'): Promise<void> {
    const mine = ++generation;
    const { pending, receipt } = store.getState();
    set(receipt ? { busy: true, error: null } : { phase: 'loading', error: null });
    const got = await read(pending);
    if (mine !== generation) return;
    if (typeof got === 'string') return set(store.getState().receipt ? { busy: false, error: got } : { phase: 'failed', busy: false, error: got });
    const saved = fieldsOf(got.profile);
    const settled = pending !== null && sameProfile(saved, pending.desired);
    const keep = kind === 'verify' && !settled;
    set({ phase: 'loaded', busy: false, receipt: got, pending: null, draft: keep ? store.getState().draft : saved, review: keep, notice: keep ? PROFILE_TEXTS.verified : null, error: null });
  }

  function edit(change: Partial<GuildProfileFields>): void {
    const state = store.getState();
    if (!allowed() || state.phase !== 'loaded' || state.busy || state.pending || state.review) return;
    set({ draft: { ...state.draft, ...change }, error: null, notice: null });
  }

  async function save(): Promise<boolean> {
    const state = store.getState();
    const flags = profileFlags(state);
    if (!allowed() || !state.receipt || state.busy || state.pending || state.review || state.picture || state.animation) return false;
    if (!flags.parsed) return set({ error: PROFILE_TEXTS.invalid }), false;
    if (state.receipt.profile.revision >= 2 ** 31 - 1) return set({ error: PROFILE_TEXTS.ceiling }), false;
    const saved = fieldsOf(state.receipt.profile);
    const desired = flags.parsed;
    const patch = Object.fromEntries(FIELDS.filter((key) => !sameField(desired[key], saved[key])).map((key) => [key, desired[key]]));
    if (Object.keys(patch).length === 0) return set({ draft: saved }), true;
    const expectedRevision = state.receipt.profile.revision;
    const mine = ++generation;
    set({ busy: true, pending: { expectedRevision, desired }, error: null, notice: null });
    const unknown = () => (mine === generation ? set({ busy: false, error: PROFILE_TEXTS.unknown }) : undefined, false);
    try {
      const outcome = await request(`${base}/profile`, { method: 'PATCH', body: JSON.stringify({ expectedRevision, patch }), headers: { 'content-type': 'application/json' } });
      if (mine !== generation) return false;
      const { status } = outcome;
      if (!outcome.ok && status >= 400 && status < 500 && status !== 408) {
        const code = typeof outcome.отказ?.error === 'string' ? outcome.отказ.error : '';
        if (code === 'unauthorized' || code === 'forbidden') return set({ busy: false, pending: null, receipt: null, draft: { ...EMPTY_GUILD_PROFILE }, phase: 'failed', error: PROFILE_TEXTS.refused }), false;
        if (code === 'guild-profile-conflict') {
          const current = guildProfileReceiptSchema.safeParse({ profile: outcome.отказ?.profile, owner: outcome.отказ?.owner });
          return set({ busy: false, pending: null, review: current.success, ...(current.success ? { receipt: current.data } : {}), error: PROFILE_TEXTS.conflict }), false;
        }
        return set({ busy: false, pending: null, error: текстКодаОтказа(outcome.отказ) ?? PROFILE_TEXTS.refused }), false;
      }
      if (!outcome.ok) return unknown();
      const answer = guildProfileReceiptSchema.safeParse(await outcome.json());
      if (mine !== generation) return false;
      if (!answer.success || answer.data.profile.guildId !== guildId || answer.data.profile.revision !== expectedRevision + 1 || !sameProfile(fieldsOf(answer.data.profile), desired)) return unknown();
      set({ busy: false, pending: null, receipt: answer.data, draft: fieldsOf(answer.data.profile) });
      return true;
    } catch {
      return mine === generation ? unknown() : false;
    }
  }

  async function upload(receipt: PictureReceipt): Promise<void> {
    if (!оформлениеОткрыто(receipt.kind, level())) {
      return set({ pictureError: receipt.kind === 'animatedBanner' ? PROFILE_TEXTS.animationClosed : PROFILE_TEXTS.uploadClosed, picture: null, animation: null });
    }
    if (now() - receipt.createdAt > RECEIPT_LIFETIME_MS) return set({ picture: receipt, pictureError: PROFILE_TEXTS.expired });
    const mine = generation;
    set({ busy: true, picture: receipt, pictureError: null });
    try {
      const form = new FormData();
      form.append('file', receipt.file, 'picture');
      const frame = receipt.frame ? `&frame=${receipt.frame}` : '';
      const outcome = await request(`${base}/profile/images/${receipt.kind}?nonce=${receipt.nonce}${frame}`, { method: 'POST', body: form });
      if (mine !== generation) return;
      if (outcome.ok) {
        const media = guildProfileMediaReceiptSchema.safeParse(await outcome.json());
        if (mine !== generation) return;
        if (media.success && media.data.guildId === guildId && media.data.nonce === receipt.nonce && media.data.kind === receipt.kind) {
          const { draft, animation } = store.getState();
          set({ busy: false, picture: null, draft: { ...draft, [receipt.kind]: media.data.url, ...(receipt.kind === 'banner' ? { animatedBanner: null } : {}) } });
          // The still is confirmed: now its animation, if one was set aside.
          if (receipt.kind === 'banner' && animation) {
            set({ animation: null });
            await upload(animation);
          }
          return;
        }
      }
      const quota = (outcome.status === 429 && outcome.отказ?.error === 'daily-upload-quota') || (outcome.status === 413 && outcome.отказ?.error === 'quota-exceeded');
      if (quota) return set({ busy: false, picture: null, animation: null, pictureError: uploadQuotaRefusalText(outcome.отказ) });
      set({ busy: false, pictureError: текстКодаОтказа(outcome.отказ) ?? PROFILE_TEXTS.uploadUnknown });
    } catch {
      if (mine === generation) set({ busy: false, pictureError: PROFILE_TEXTS.uploadException });
    }
  }

  /** A framed still, and with a banner the moving original cut by the same frame, sent after it. */
  const choose = (kind: PictureKind, file: Blob, moving?: { file: Blob; frame: string }) => {
    const createdAt = now();
    set({ animation: moving ? { kind: 'animatedBanner', file: moving.file, frame: moving.frame, nonce: newNonce(), createdAt } : null });
    return upload({ kind, file, nonce: newNonce(), createdAt });
  };
  const checkUpload = () => {
    const { picture, busy } = store.getState();
    return picture && !busy ? upload(picture) : Promise.resolve();
  };
  const putAside = () => set({ picture: null, animation: null, pictureError: PROFILE_TEXTS.uploadPut });
  const backToDraft = () => set({ review: false, notice: null });
  const retire = () => void (generation += 1);
  return Object.assign(store, { load, edit, save, choose, checkUpload, putAside, backToDraft, retire });
}
export type ProfileEditor = ReturnType<typeof createProfileEditor>;
