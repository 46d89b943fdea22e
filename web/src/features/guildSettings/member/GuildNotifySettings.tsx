// Which messages of this server and of each of its channels notify the member, over their own
// mutes: a channel without its own rule follows the server.
import { Bell, BellSlash, Hash, SpeakerHigh } from '@phosphor-icons/react';
import { useRef, useState } from 'react';
import { Modal } from '../../../kit/Modal';
import { captureSessionOwner, useSession } from '../../../services/session/useSession';
import { setMuteFor, unmute, useApp } from '../../../store';
import { alreadyChosen, effectiveRule, LEVEL_LABELS, ownRule, type Level } from './notifyRules';
import './member.css';

interface Channel {
  id: string;
  name: string;
  type: string;
  position: number;
  categoryId?: string | null;
  nsfw?: boolean;
}

export interface GuildNotifySettingsProps {
  guildId: string;
  channels: readonly Channel[];
  categories: readonly { id: string; name: string; position: number }[];
  onClose: () => void;
}

export const NOTIFY_TEXTS = {
  unconfirmed: 'Не удалось подтвердить выбранное правило. Проверьте текущее состояние и повторите изменение.',
  failed: 'Изменение не подтверждено. Проверьте текущее правило и повторите попытку.',
  session: 'Сессия изменилась. Откройте настройки уведомлений заново.',
} as const;

const LEVELS: readonly Level[] = ['all', 'mentions', 'none'];
const byTypeThenPosition = (a: Channel, b: Channel) => (a.type === 'text' ? 0 : 1) - (b.type === 'text' ? 0 : 1) || a.position - b.position;
const plural = (n: number, one: string, few: string, many: string) => (n % 100 >= 11 && n % 100 <= 14 ? many : n % 10 === 1 ? one : n % 10 >= 2 && n % 10 <= 4 ? few : many);

export function GuildNotifySettings({ guildId, channels, categories, onClose }: GuildNotifySettingsProps) {
  const me = useSession((state) => state.user?.steamId64 ?? null);
  const [startedBy] = useState(me);
  const guildName = useApp((state) => (state.guild?.id === guildId ? state.guild.name : (state.guilds.find((item) => item.id === guildId)?.name ?? '')));
  const guildDefault = useApp((state) => ((state.guild?.id === guildId ? state.guild.defaultNotificationLevel : state.guilds.find((item) => item.id === guildId)?.defaultNotificationLevel) ?? 'all') as Level);
  const mutes = useApp((state) => state.mutes);
  const muteLevels = useApp((state) => state.muteLevels);
  const rules = { mutes, muteLevels };
  const [busy, setBusy] = useState<string | null>(null);
  const [warning, setWarning] = useState<string | null>(null);
  const open = useRef(true);
  const [now] = useState(Date.now);

  if (me !== startedBy)
    return (
      <Modal title={`Уведомления · ${guildName}`} onClose={onClose}>
        <p className="gs-alert">{NOTIFY_TEXTS.session}</p>
      </Modal>
    );

  const choose = async (target: string, level: Level | null) => {
    if (busy) return;
    const state = useApp.getState();
    if (level !== null && alreadyChosen(state, target, level)) return;
    setBusy(target);
    setWarning(null);
    const owner = captureSessionOwner();
    const still = () => open.current && owner() && useApp.getState().guild?.id === guildId;
    try {
      if (level === null) await unmute(target);
      else await setMuteFor(target, null, level);
      if (!still()) return;
      const after = ownRule(useApp.getState(), target, now);
      if (after !== level) setWarning(NOTIFY_TEXTS.unconfirmed);
    } catch {
      if (still()) setWarning(NOTIFY_TEXTS.failed);
    } finally {
      if (still()) setBusy(null);
    }
  };

  const guildRule = effectiveRule(rules, null, guildId, guildDefault, now);
  const sorted = [...channels].sort(byTypeThenPosition);
  const own = sorted.filter((channel) => ownRule(rules, channel.id, now) !== null).length;
  const groups = [
    { id: '', name: '', items: sorted.filter((channel) => !channel.categoryId) },
    ...[...categories].sort((a, b) => a.position - b.position).map((category) => ({ id: category.id, name: category.name, items: sorted.filter((channel) => channel.categoryId === category.id) })),
  ].filter((group) => group.items.length > 0);

  const levelButtons = (target: string, shown: { level: Level; inherited: boolean }) => (
    <div className="notify-levels" role="radiogroup" aria-label="Уровень уведомлений">
      {LEVELS.map((level) => (
        <button key={level} type="button" role="radio" aria-checked={shown.level === level} aria-busy={busy === target || undefined} data-inherited={shown.level === level && shown.inherited ? '' : undefined} className="notify-level" disabled={busy !== null} onClick={() => void choose(target, level)}>
          {LEVEL_LABELS[level]}
          {shown.level === level && shown.inherited ? <span className="notify-inherited"> · как на сервере</span> : null}
        </button>
      ))}
    </div>
  );

  return (
    <Modal title={`Уведомления · ${guildName}`} onClose={() => ((open.current = false), onClose())} wide>
      <div className="notify">
        {warning ? (
          <p className="gs-alert" role="alert">
            {warning}
          </p>
        ) : null}
        <section className="set-section">
          <h3 className="set-h">Весь сервер</h3>
          <p className="set-hint">Умолчание сервера: {LEVEL_LABELS[guildDefault]}. Ваш личный выбор имеет приоритет.</p>
          <div className="notify-row">
            {guildRule.level === 'all' ? <Bell size={18} aria-hidden="true" /> : <BellSlash size={18} aria-hidden="true" />}
            <span className="notify-name">По умолчанию для всех каналов</span>
            {levelButtons(guildId, guildRule)}
          </div>
          <p className="set-hint">
            {own === 0 ? `Свои правила ни у одного канала — все ${sorted.length} слушаются сервера.` : `Своё правило у ${own} из ${sorted.length} ${plural(sorted.length, 'канала', 'каналов', 'каналов')} — им сервер не указ.`}
          </p>
        </section>
        <section className="set-section">
          <h3 className="set-h">Отдельные каналы</h3>
          {groups.map((group) => (
            <div key={group.id || 'loose'} className="notify-group">
              {group.name ? <h4 className="notify-category">{group.name}</h4> : null}
              {group.items.map((channel) => {
                const shown = effectiveRule(rules, channel.id, guildId, guildDefault, now);
                const ownLevel = ownRule(rules, channel.id, now);
                return (
                  <div key={channel.id} className="notify-row">
                    {channel.type === 'voice' ? <SpeakerHigh size={18} aria-hidden="true" /> : <Hash size={18} aria-hidden="true" />}
                    <span className="notify-name">
                      {channel.name}
                      {channel.nsfw ? <span className="notify-adult"> 18+</span> : null}
                    </span>
                    {levelButtons(channel.id, shown)}
                    <button
                      type="button"
                      className="gs-button notify-reset"
                      disabled={ownLevel === null || busy !== null}
                      data-tip={ownLevel === null ? `Уже как на сервере (${LEVEL_LABELS[shown.level].toLowerCase()})` : 'Убрать своё правило — станет как на сервере'}
                      onClick={() => void choose(channel.id, null)}
                    >
                      Как на сервере
                    </button>
                  </div>
                );
              })}
            </div>
          ))}
        </section>
      </div>
    </Modal>
  );
}
