// The consent dialog's reads and its one save: the card, then the chosen guild (aborting an older
// read), the grant kept beside it, and after an uncertain save a check that confirms the attempt
// only when the guild now shows exactly that grant at a higher version.
import { useCallback, useEffect, useRef, useState } from 'react';
import { consentCardSchema, consentGuildSchema, placedInstallationSchema, type ConsentCard, type ConsentGuild } from '../../../shared/wire/bots';
import { botError, botErrorText, botPortalData, BotPortalError } from '../../chat';
import { attemptConfirmed, grantBody, initialGrant, requestedMask, type Grant } from './consentRules';

interface Attempt {
  guildId: string;
  previous: ConsentGuild['installation'];
  grant: Grant;
}

const textOf = (failure: unknown) => (failure instanceof BotPortalError ? failure.message : botErrorText('bot_invalid_response'));
const path = (applicationId: string) => `/api/bot-platform/authorize/${encodeURIComponent(applicationId)}`;

export function useConsent(applicationId: string, linkMask: number | null, preselected: string | null, lockGuild: boolean) {
  const [card, setCard] = useState<ConsentCard | null>(null);
  const [cardError, setCardError] = useState<{ text: string; retryable: boolean } | null>(null);
  const [guildId, setGuildId] = useState('');
  const [guild, setGuild] = useState<ConsentGuild | null>(null);
  const [guildError, setGuildError] = useState<{ text: string; retryable: boolean } | null>(null);
  const [grant, setGrant] = useState<Grant | null>(null);
  const [loading, setLoading] = useState(false);
  const [saving, setSaving] = useState(false);
  const [uncertain, setUncertain] = useState(false);
  const [done, setDone] = useState<{ guildName: string; fresh: boolean } | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const attempt = useRef<Attempt | null>(null);
  const guildRead = useRef<AbortController | null>(null);
  const alive = useRef(new AbortController());
  useEffect(() => () => alive.current.abort(), []);

  const readCard = useCallback(() => {
    setCardError(null);
    setLoading(true);
    botPortalData(consentCardSchema, path(applicationId), 'GET', undefined, alive.current.signal)
      .then((answer) => {
        setCard(answer);
        if (preselected && answer.guilds.some((item) => item.id === preselected)) setGuildId(preselected);
        else if (preselected && lockGuild) setCardError({ text: botErrorText('bot_guild_not_allowed'), retryable: false });
      })
      .catch((failure: unknown) => !alive.current.signal.aborted && setCardError({ text: textOf(failure), retryable: failure instanceof BotPortalError && failure.retryable }))
      .finally(() => !alive.current.signal.aborted && setLoading(false));
  }, [applicationId, preselected, lockGuild]);
  // eslint-disable-next-line react-hooks/set-state-in-effect -- the card is read as the dialog opens and shows that it loads
  useEffect(readCard, [readCard]);

  const readGuild = useCallback(
    (id: string, why: 'choice' | 'check' | 'changed' = 'choice') => {
      guildRead.current?.abort();
      const controller = new AbortController();
      guildRead.current = controller;
      setGuild(null);
      setGuildError(null);
      if (!id || !card) return;
      setLoading(true);
      botPortalData(consentGuildSchema, `${path(applicationId)}/guilds/${encodeURIComponent(id)}`, 'GET', undefined, controller.signal)
        .then((answer) => {
          if (controller.signal.aborted) return;
          setGuild(answer);
          if (why === 'check') {
            const tried = attempt.current;
            if (tried && tried.guildId === id && attemptConfirmed(tried.previous, answer.installation, tried.grant)) {
              setUncertain(false);
              setDone({ guildName: card.guilds.find((item) => item.id === id)?.name ?? '', fresh: tried.previous === null });
            } else setNote(botErrorText('bot_consent_not_confirmed'));
            return;
          }
          setNote(why === 'changed' ? botErrorText('bot_installation_changed') : null);
          setGrant(initialGrant(answer, card, requestedMask(linkMask, card)));
        })
        .catch((failure: unknown) => !controller.signal.aborted && setGuildError({ text: textOf(failure), retryable: failure instanceof BotPortalError && failure.retryable }))
        .finally(() => !controller.signal.aborted && setLoading(false));
    },
    [applicationId, card, linkMask],
  );
  // eslint-disable-next-line react-hooks/set-state-in-effect -- a new guild drops the old one's data at once, before its read
  useEffect(() => readGuild(guildId), [guildId, readGuild]);

  const save = useCallback(async (): Promise<string | null> => {
    if (!guild || !grant || !card) return null;
    const body = grantBody(grant, guild);
    attempt.current = { guildId, previous: guild.installation, grant: body };
    const installed = guild.installation;
    setSaving(true);
    setNote(null);
    try {
      const placed = await botPortalData(placedInstallationSchema, `/api/bot-platform/guilds/${encodeURIComponent(guildId)}/installations/${encodeURIComponent(applicationId)}`, installed ? 'PATCH' : 'PUT', installed ? { ...body, version: installed.version } : body, alive.current.signal);
      if (placed.applicationId !== applicationId || placed.guildId !== guildId) throw botError('bot_invalid_response', true);
      setDone({ guildName: card.guilds.find((item) => item.id === guildId)?.name ?? '', fresh: installed === null });
      return guildId;
    } catch (failure) {
      if (alive.current.signal.aborted) return null;
      if (failure instanceof BotPortalError && failure.code === 'bot_installation_changed') readGuild(guildId, 'changed');
      else if (failure instanceof BotPortalError && failure.uncertain) setUncertain(true);
      setNote(textOf(failure));
      return null;
    } finally {
      if (!alive.current.signal.aborted) setSaving(false);
    }
  }, [applicationId, card, grant, guild, guildId, readGuild]);

  return { card, cardError, readCard, guildId, setGuildId, guild, guildError, grant, setGrant, loading, saving, uncertain, done, note, save, check: () => readGuild(guildId, 'check'), retryGuild: () => readGuild(guildId) };
}
