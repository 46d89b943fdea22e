// The top of the server's channel list: its banner (when the server's level unlocks one) and the
// boost bar with the server's boosts and the goal its admins set.
import { Lightning } from '@phosphor-icons/react';
import { useEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { captureSessionOwner, useSession } from '../../services/session/useSession';
import { useLatest } from '../../shared/useLatest';
import { countWithWord } from '../../shared/text';
import { оформлениеОткрыто } from '../../shared/wire/guildProfile';
import type { GuildDetail } from '../../shared/wire/guilds';
import * as store from '../../store';
import { acceptHeader, bannerUnlocked, changeSignal, headerAgrees, heldHeader, loadHeader, readHeader, storedBanners, type BannerGuild } from './guildBanner';
import { resolveApiUrlMaybe } from '../../services/api/serviceOrigins';

const BOOST_WORDS = ['буст', 'буста', 'бустов'] as const;
const GONE_MARK = 'data-баннер-ушёл';

/** Marks the sidebar while the banner has scrolled out under its head. */
function useGoneMark(banner: RefObject<HTMLElement | null>, area: RefObject<HTMLElement | null>, shown: boolean): void {
  useEffect(() => {
    const element = banner.current;
    const sidebar = element?.closest('.sidebar');
    if (!element || !sidebar || typeof IntersectionObserver === 'undefined') return;
    const observer = new IntersectionObserver(([entry]) => sidebar.toggleAttribute(GONE_MARK, !entry.isIntersecting), { root: area.current });
    observer.observe(element);
    return () => {
      observer.disconnect();
      sidebar.removeAttribute(GONE_MARK);
    };
  }, [banner, area, shown]);
}

function useHeaderRecord(guild: GuildDetail, record: BannerGuild) {
  const account = useSession((state) => state.user?.steamId64);
  const wsUp = store.useApp((state) => state.wsUp);
  const [header, setHeader] = useState(() => heldHeader(guild.id, account));
  const unlocked = bannerUnlocked(guild.level);
  const signal = changeSignal(record);
  const latest = useLatest(record);

  useEffect(() => {
    if (!account || !wsUp || !unlocked) return;
    let live = true;
    void loadHeader(latest.current, account, captureSessionOwner()).then((loaded) => live && loaded && setHeader(loaded));
    return () => {
      live = false;
    };
  }, [account, wsUp, unlocked, signal, latest]);

  // A record pushed with the server's update goes through the same checks.
  const pushed = (guild as { header?: unknown }).header;
  const pushedRecord = useMemo(() => readHeader(pushed), [pushed]);
  useEffect(() => {
    if (pushedRecord && account) acceptHeader(latest.current, account, captureSessionOwner(), pushedRecord);
  }, [pushedRecord, account, latest]);
  return pushedRecord && account && headerAgrees(record, header ?? undefined, pushedRecord) ? pushedRecord : header;
}

export function GuildBanner({ guild, area }: { guild: GuildDetail; area: RefObject<HTMLElement | null> }) {
  const summaryBanner = store.useApp((state) => state.guilds.find((item) => item.id === guild.id)?.banner ?? null);
  const record: BannerGuild = { id: guild.id, level: guild.level, boosts: guild.boosts, boostRevision: guild.boostRevision, banner: summaryBanner };
  const header = useHeaderRecord(guild, record);
  // The path kept from the last visit: shown at once, and the only still the animation may play over.
  const [cached] = useState(() => storedBanners()[guild.id] ?? null);
  const element = useRef<HTMLDivElement>(null);
  const unlocked = bannerUnlocked(guild.level);
  const still = unlocked ? (header ? header.banner : cached) : null;
  const animated = still !== null && still === cached && header?.animatedBanner && оформлениеОткрыто('animatedBanner', guild.level) ? header.animatedBanner : null;
  useGoneMark(element, area, still !== null);
  if (!still) return null;
  return (
    <div ref={element} className="guild-banner" aria-hidden="true">
      <img src={resolveApiUrlMaybe(still)} alt="" draggable={false} />
      {animated ? <img className="guild-banner-motion" src={resolveApiUrlMaybe(animated)} alt="" draggable={false} /> : null}
    </div>
  );
}

export function BoostBar({ guild }: { guild: GuildDetail }) {
  if (guild.boostBarShown !== true) return null;
  const boosts = guild.boosts ?? 0;
  const goal = guild.boostGoal ?? 0;
  const share = goal > 0 ? Math.min(1, boosts / goal) : 1;
  const words = goal > 0 ? `${boosts} из ${countWithWord(goal, BOOST_WORDS)}` : countWithWord(boosts, BOOST_WORDS);
  return (
    <button type="button" className="boost-bar" aria-label={`Бусты сервера: ${words}`} onClick={() => store.openBoosts(guild.id)}>
      <Lightning size={14} weight="fill" aria-hidden="true" />
      <span className="boost-bar-words">{words}</span>
      <span className="boost-bar-track" aria-hidden="true">
        <span className="boost-bar-fill" style={{ width: `${Math.round(share * 100)}%` }} />
      </span>
    </button>
  );
}
