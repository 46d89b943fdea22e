// A group's invitation link in a dialog: read it, make or revoke it, copy it. Changes wait until the
// dialog's view is confirmed by a read, and an answer of unknown outcome holds every link change of
// the window back until a read of that group settles it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { запрос, type RequestOutcome } from '../../services/api/apiClient';
import { useStreamerMode } from '../../services/cache/streamerMode';
import { текстНеЗагрузилось, текстОграничения } from '../../services/refusals/refusalTexts';
import { captureSessionOwner } from '../../services/session/useSession';
import { beginLinkChange, endLinkChange, groupLinkAddress, readGroupLink, readRevocation, settleUnknownChange, useGroupLinkChanges, type GroupLink } from './groupLink';

const COPIED_MS = 2000;
const UNKNOWN_TEXT = 'Результат изменения ссылки неизвестен. Повторные изменения ссылок в этом окне приложения отключены. Проверка покажет только текущее состояние.';

type Read = 'never' | 'reading' | 'done' | 'failed';

const waitOf = (outcome: RequestOutcome) => Math.max(outcome.ждатьМс, typeof outcome.отказ?.retryAfterMs === 'number' ? outcome.отказ.retryAfterMs : 0);

function refusalOf(outcome: RequestOutcome, kind: 'create' | 'revoke'): string | null {
  const error = outcome.отказ?.error;
  const standing = kind === 'create' && error === 'standing' && typeof outcome.отказ?.message === 'string' && outcome.отказ.message.trim() !== '';
  if (!(outcome.status === 403 && error === 'forbidden') && !standing && !(kind === 'revoke' && error === 'not yours')) return null;
  if (error === 'not yours') return 'Отозвать может тот, кто создал ссылку, или хозяин группы.';
  return текстОграничения(outcome.отказ) ?? 'Не хватает прав для изменения ссылки.';
}

export function useGroupLink(groupId: string) {
  const [owner] = useState(() => captureSessionOwner());
  const alive = useRef(true);
  const changes = useGroupLinkChanges();
  const streamer = useStreamerMode((state) => state.enabled);
  const [link, setLink] = useState<GroupLink | null>(null);
  const [read, setRead] = useState<Read>('never');
  const [confirmed, setConfirmed] = useState<number | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [waiting, setWaiting] = useState(false);
  const [copied, setCopied] = useState(false);
  const [retired, setRetired] = useState(false);
  useEffect(() => () => void (alive.current = false), []);

  const current = useCallback(() => {
    if (!alive.current) return false;
    if (owner()) return true;
    setRetired(true);
    return false;
  }, [owner]);

  const holdFor = useCallback((ms: number) => {
    if (ms <= 0) return;
    setWaiting(true);
    setTimeout(() => alive.current && setWaiting(false), ms);
  }, []);

  const [readRound, setReadRound] = useState(0);
  useEffect(() => {
    let live = true;
    const started = useGroupLinkChanges.getState();
    void (async () => {
      const outcome = await запрос(`/api/dms/${encodeURIComponent(groupId)}/invite`);
      if (!live || !current()) return;
      const fail = (text: string) => {
        setRead('failed');
        setMessage(text);
      };
      if (!outcome.ok) {
        if (outcome.status === 429) holdFor(waitOf(outcome));
        return fail(outcome.status === 0 ? 'Не удалось загрузить ссылку. Повторите загрузку.' : текстНеЗагрузилось(outcome));
      }
      const answer = readGroupLink(await outcome.json().catch(() => undefined));
      if (!live) return;
      if (answer === undefined) return fail('Не удалось прочитать ссылку. Повторите загрузку.');
      const now = useGroupLinkChanges.getState();
      if (now.revision !== started.revision || started.mutation?.state === 'pending' || now.mutation?.state === 'pending') {
        return fail('Состояние ссылки менялось во время проверки. Проверьте его после завершения действия.');
      }
      settleUnknownChange(groupId);
      setLink(answer);
      setMessage(null);
      setRead('done');
      setConfirmed(useGroupLinkChanges.getState().revision);
    })();
    return () => void (live = false);
  }, [groupId, current, holdFor, readRound]);

  const check = () => {
    if (read === 'reading' || read === 'never') return;
    setRead('reading');
    setReadRound((n) => n + 1);
  };

  const canAct = !retired && read === 'done' && !waiting && changes.mutation === null && changes.clipboard === null && confirmed === changes.revision;

  const change = async (kind: 'create' | 'revoke') => {
    if (!canAct || (kind === 'create') !== (link === null)) return;
    beginLinkChange({ kind, target: groupId, state: 'pending' });
    const outcome = await запрос(`/api/dms/${encodeURIComponent(groupId)}/invite`, { method: kind === 'create' ? 'POST' : 'DELETE' });
    let unknown = true;
    let text: string | null = null;
    let next: GroupLink | null | undefined;
    if (outcome.ok) {
      const body = await outcome.json().catch(() => undefined);
      if (kind === 'create') {
        const made = readGroupLink(body);
        if (made) [unknown, next, text] = [false, made, 'Ссылка готова.'];
      } else {
        const existed = readRevocation(body);
        if (existed !== undefined) [unknown, next, text] = [false, null, existed ? 'Сервер подтвердил отзыв ссылки.' : 'На момент ответа сервера живой ссылки уже не было.'];
      }
    } else {
      const refusal = refusalOf(outcome, kind);
      if (refusal) [unknown, text] = [false, refusal];
      if (refusal && outcome.status === 429) holdFor(waitOf(outcome));
    }
    endLinkChange(unknown);
    if (!current()) return;
    if (unknown) {
      setMessage(null);
      return;
    }
    if (next !== undefined) setLink(next);
    setMessage(text);
    setConfirmed(useGroupLinkChanges.getState().revision);
  };

  const copy = async (field?: HTMLInputElement | null) => {
    if (!link || !canAct) return;
    useGroupLinkChanges.setState({ clipboard: groupId });
    let ok = true;
    try {
      await navigator.clipboard.writeText(groupLinkAddress(link));
    } catch {
      ok = false;
    }
    useGroupLinkChanges.setState((state) => (state.clipboard === groupId ? { clipboard: null } : state));
    if (!current()) return;
    if (ok) {
      setMessage('Ссылка скопирована.');
      setCopied(true);
      setTimeout(() => alive.current && setCopied(false), COPIED_MS);
      return;
    }
    if (streamer) return setMessage('Не удалось скопировать приглашение. Буфер обмена недоступен.');
    if (field) {
      field.select();
      return setMessage('Не удалось скопировать. Адрес выделен — скопируйте его клавишами.');
    }
    setMessage('Не удалось скопировать — выделите адрес и скопируйте вручную.');
  };

  let status: string | null = message;
  if (retired) status = 'Откройте приглашение заново для текущего аккаунта.';
  else if (changes.clipboard === groupId) status = 'Копируем ссылку…';
  else if (read === 'never' || (read === 'reading' && confirmed === null)) status = 'Проверяем, есть ли у группы ссылка…';
  else if (changes.mutation?.state === 'pending') status = 'Изменение ссылки ещё выполняется…';
  else if (changes.mutation?.state === 'unknown') status = UNKNOWN_TEXT;
  else if (!message && read === 'done' && confirmed !== changes.revision) status = 'Состояние ссылки нужно проверить перед следующим действием.';
  const needsCheck = !retired && read !== 'reading' && (read === 'failed' || confirmed !== changes.revision || changes.mutation?.state === 'unknown');

  return {
    link,
    read,
    status,
    copied,
    pending: changes.mutation?.state === 'pending',
    canCreate: canAct && link === null,
    canRevoke: canAct && link !== null,
    canCopy: canAct && link !== null,
    needsCheck,
    create: () => void change('create'),
    revoke: () => void change('revoke'),
    copy,
    check,
  };
}
