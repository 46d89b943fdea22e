// Rewrites of the room server's session descriptions before the browser applies them. Both take
// any text and never throw: a description they cannot read comes back unchanged.

interface Section {
  lines: string[];
  mid: string | null;
  sending: boolean;
  msids: string[];
}

const SENDING = new Set(['a=sendrecv', 'a=sendonly']);

function splitSections(sdp: string): { head: string[]; sections: Section[]; eol: string } {
  const eol = sdp.includes('\r\n') ? '\r\n' : '\n';
  const head: string[] = [];
  const sections: Section[] = [];
  for (const line of sdp.split(/\r?\n/)) {
    if (line.startsWith('m=')) sections.push({ lines: [], mid: null, sending: true, msids: [] });
    const section = sections.at(-1);
    if (!section) {
      head.push(line);
      continue;
    }
    section.lines.push(line);
    if (line.startsWith('a=mid:')) section.mid = line.slice(6).trim();
    else if (line === 'a=recvonly' || line === 'a=inactive' || SENDING.has(line)) section.sending = SENDING.has(line);
    else if (line.startsWith('a=msid:')) section.msids.push(line.slice(7).trim());
  }
  return { head, sections, eol };
}

const join = (head: string[], sections: Section[], eol: string) => [...head, ...sections.flatMap((section) => section.lines)].join(eol);

/** Which mid carried each msid in a description. */
export function msidMids(sdp: string | null | undefined): Map<string, string> {
  const found = new Map<string, string>();
  if (typeof sdp !== 'string') return found;
  for (const section of splitSections(sdp).sections) {
    for (const msid of section.msids) if (section.mid !== null && !found.has(msid)) found.set(msid, section.mid);
  }
  return found;
}

/**
 * One track (same msid) put into several media sections: the extra sections lose their msid lines.
 * The section kept is a sending one, and among those the one whose mid carried the track before.
 * Answers the description and the msids it cut.
 */
export function dropDuplicateMsids(sdp: unknown, previous: string | null | undefined): { sdp: unknown; cut: string[] } {
  if (typeof sdp !== 'string') return { sdp, cut: [] };
  try {
    const { head, sections, eol } = splitSections(sdp);
    const owners = new Map<string, Section[]>();
    for (const section of sections) for (const msid of section.msids) owners.set(msid, [...(owners.get(msid) ?? []), section]);
    const before = msidMids(previous);
    const cut: string[] = [];
    for (const [msid, holders] of owners) {
      if (holders.length < 2) continue;
      const sending = holders.filter((section) => section.sending);
      const pool = sending.length > 0 ? sending : holders;
      const kept = pool.find((section) => section.mid !== null && section.mid === before.get(msid)) ?? pool[0];
      for (const section of holders) {
        if (section === kept) continue;
        section.lines = section.lines.filter((line) => !(line.startsWith('a=msid:') && line.slice(7).trim() === msid));
      }
      cut.push(msid);
    }
    return cut.length === 0 ? { sdp, cut } : { sdp: join(head, sections, eol), cut };
  } catch {
    return { sdp, cut: [] };
  }
}

/**
 * Marks the rids of each section's simulcast receive list paused ("~") when our own encoding of
 * that rid is inactive and unmarks them when it is active, per mid; other rids stay as they are.
 */
export function markPausedRids(sdp: unknown, activeByMid: ReadonlyMap<string, ReadonlyMap<string, boolean>>): unknown {
  if (typeof sdp !== 'string') return sdp;
  try {
    const { head, sections, eol } = splitSections(sdp);
    let changed = false;
    for (const section of sections) {
      const active = section.mid === null ? undefined : activeByMid.get(section.mid);
      section.lines = section.lines.map((line) => {
        const match = /^a=simulcast:(.*?)\brecv (\S+)(.*)$/.exec(line);
        if (!match) return line;
        const [, before, list, after] = match;
        const rewritten = list
          .split(';')
          .map((alternatives) =>
            alternatives
              .split(',')
              .map((rid) => {
                const bare = rid.replace(/^~/, '');
                const on = active?.get(bare);
                return on === undefined ? rid : on ? bare : `~${bare}`;
              })
              .join(','),
          )
          .join(';');
        if (rewritten === list) return line;
        changed = true;
        return `a=simulcast:${before}recv ${rewritten}${after}`;
      });
    }
    return changed ? join(head, sections, eol) : sdp;
  } catch {
    return sdp;
  }
}
