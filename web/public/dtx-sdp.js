// The DTX probe's description rewrite: the Opus parameters live in the description the sender
// receives, so offer and answer are both rewritten before use.

/** Every Opus line's parameters set as the probe's switches say, other keys kept in place. */
export function rewriteOpus(sdp, { dtx, fec }) {
  const lines = sdp.split('\r\n');
  const opus = new Set(lines.map((l) => /^a=rtpmap:(\d+) opus\/48000/i.exec(l)?.[1]).filter(Boolean));
  const wanted = { usedtx: dtx ? '1' : '0', useinbandfec: fec ? '1' : '0', stereo: '0', maxaveragebitrate: '40000' };
  return lines
    .map((l) => {
      const match = /^a=fmtp:(\d+) (.*)$/.exec(l);
      if (!match || !opus.has(match[1])) return l;
      const params = new Map(
        match[2]
          .split(';')
          .map((entry) => entry.trim())
          .filter((entry) => entry.indexOf('=') > 0)
          .map((entry) => [entry.slice(0, entry.indexOf('=')).trim(), entry.slice(entry.indexOf('=') + 1).trim()]),
      );
      for (const [key, value] of Object.entries(wanted)) params.set(key, value);
      return `a=fmtp:${match[1]} ${[...params].map(([key, value]) => `${key}=${value}`).join(';')}`;
    })
    .join('\r\n');
}

export const fmtpLines = (sdp) => sdp.split('\r\n').filter((l) => l.startsWith('a=fmtp:'));

/** RED first when it is wanted, gone when it is not; the rest in the browser's order. */
export function redPreference(codecs, wanted) {
  const red = codecs.filter((codec) => /red$/i.test(codec.mimeType));
  const rest = codecs.filter((codec) => !/red$/i.test(codec.mimeType));
  return wanted ? [...red, ...rest] : rest;
}

/** Median (element ⌊n/2⌋ of the sorted values) and worst of the returns, and the pause's own price. */
export function pauseVerdict(returns, baseline) {
  const sorted = [...returns].sort((a, b) => a - b);
  const median = sorted[sorted.length >> 1];
  const worst = sorted[sorted.length - 1];
  return { median, worst, added: worst - baseline };
}
