// Synthesises the page's interface sounds: short enveloped tones and chords, 48 kHz, 16-bit mono WAV.
// Run by the web build (and by hand: node tools/sfx/makeSounds.mjs <folder>); unchanged files are kept.
import { pcmWav } from './pcmWav.mjs';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const RATE = 48_000;

/** A note: frequencies sounding together, from `at` for `len` seconds. */
const n = (at, len, ...hz) => ({ at, len, hz });

// Rings last exactly one period of their animation, so that the loop and the pulse stay in step.
const SOUNDS = {
  ringIn: { len: 3.0, gain: 0.32, notes: [n(0, 0.42, 659.25, 987.77), n(0.5, 0.42, 783.99, 1174.66), n(1.0, 0.6, 659.25, 987.77)] },
  ringOut: { len: 1.1, gain: 0.26, notes: [n(0, 0.7, 440, 480)] },
  ringSoft: { len: 1.0, gain: 0.2, notes: [n(0, 0.35, 659.25), n(0.4, 0.45, 783.99)] },
  message: { len: 0.3, gain: 0.3, notes: [n(0, 0.08, 1046.5), n(0.09, 0.2, 1318.51)] },
  message2: { len: 0.3, gain: 0.3, notes: [n(0, 0.08, 987.77), n(0.09, 0.2, 1244.51)] },
  message3: { len: 0.3, gain: 0.3, notes: [n(0, 0.08, 1108.73), n(0.09, 0.2, 1396.91)] },
  muteOn: { len: 0.2, gain: 0.3, notes: [n(0, 0.08, 880), n(0.09, 0.1, 659.25)] },
  muteOff: { len: 0.2, gain: 0.3, notes: [n(0, 0.08, 659.25), n(0.09, 0.1, 880)] },
  deafenOn: { len: 0.25, gain: 0.3, notes: [n(0, 0.1, 783.99, 523.25), n(0.11, 0.13, 587.33, 392)] },
  deafenOff: { len: 0.25, gain: 0.3, notes: [n(0, 0.1, 587.33, 392), n(0.11, 0.13, 783.99, 523.25)] },
  pttOn: { len: 0.08, gain: 0.25, notes: [n(0, 0.07, 1318.51)] },
  pttOff: { len: 0.08, gain: 0.25, notes: [n(0, 0.07, 987.77)] },
  joinCall: { len: 0.4, gain: 0.3, notes: [n(0, 0.12, 523.25, 659.25), n(0.13, 0.26, 659.25, 783.99, 1046.5)] },
  leaveCall: { len: 0.4, gain: 0.3, notes: [n(0, 0.12, 659.25, 783.99, 1046.5), n(0.13, 0.26, 523.25, 659.25)] },
  screenShareOn: { len: 0.35, gain: 0.28, notes: [n(0, 0.1, 698.46), n(0.11, 0.1, 880), n(0.22, 0.12, 1046.5)] },
  screenShareOff: { len: 0.35, gain: 0.28, notes: [n(0, 0.1, 1046.5), n(0.11, 0.1, 880), n(0.22, 0.12, 698.46)] },
  streamStart: { len: 0.3, gain: 0.26, notes: [n(0, 0.12, 587.33, 880), n(0.13, 0.16, 739.99, 1108.73)] },
  streamStop: { len: 0.3, gain: 0.26, notes: [n(0, 0.12, 739.99, 1108.73), n(0.13, 0.16, 587.33, 880)] },
  viewerJoin: { len: 0.2, gain: 0.22, notes: [n(0, 0.18, 1174.66, 1479.98)] },
  viewerLeave: { len: 0.2, gain: 0.22, notes: [n(0, 0.18, 880, 1108.73)] },
  disconnected: { len: 0.5, gain: 0.3, notes: [n(0, 0.15, 493.88), n(0.16, 0.15, 415.3), n(0.32, 0.17, 349.23)] },
  reconnected: { len: 0.5, gain: 0.3, notes: [n(0, 0.15, 349.23), n(0.16, 0.15, 415.3), n(0.32, 0.17, 523.25)] },
  moved: { len: 0.35, gain: 0.28, notes: [n(0, 0.15, 523.25, 783.99), n(0.17, 0.17, 587.33, 880)] },
  shareLive: { len: 0.45, gain: 0.22, notes: [n(0, 0.2, 880, 1318.51), n(0.22, 0.2, 880, 1318.51)] },
};

export const SOUND_FILES = Object.keys(SOUNDS);

/** Five-millisecond attack, then an exponential fall to the note's end. */
function envelope(t, len) {
  const attack = 0.005;
  if (t < 0 || t >= len) return 0;
  if (t < attack) return t / attack;
  const fall = Math.exp((-4 * (t - attack)) / len);
  const release = Math.min(1, (len - t) / 0.01);
  return fall * release;
}

export function synthesise(name) {
  const { len, gain, notes } = SOUNDS[name];
  const frames = Math.round(len * RATE);
  return pcmWav(RATE, frames, (i) => {
    const t = i / RATE;
    let sample = 0;
    for (const note of notes) {
      const level = envelope(t - note.at, note.len);
      if (level === 0) continue;
      for (const hz of note.hz) sample += (level * Math.sin(2 * Math.PI * hz * (t - note.at))) / note.hz.length;
    }
    return Math.max(-1, Math.min(1, sample * gain)) * 32767;
  });
}

function readOrNull(path) {
  try {
    return readFileSync(path);
  } catch {
    return null;
  }
}

export function writeSounds(folder) {
  mkdirSync(folder, { recursive: true });
  for (const name of SOUND_FILES) {
    const path = join(folder, `${name}.wav`);
    const bytes = synthesise(name);
    if (!readOrNull(path)?.equals(bytes)) writeFileSync(path, bytes);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  if (!process.argv[2]) throw new Error('usage: node tools/sfx/makeSounds.mjs <folder>');
  writeSounds(process.argv[2]);
}
