import { describe, expect, it } from 'vitest';
import type { Channel } from '../../../shared/wire/guilds';
import { CHANGED_MEANWHILE, NAME_REQUIRED, overviewForm, overviewSave } from './channelOverview';

const text: Channel = { id: 'c1', guildId: 'g1', type: 'text', name: 'общий', position: 0, topic: null };
const voice: Channel = { id: 'c2', guildId: 'g1', type: 'voice', name: 'Комната', position: 1, topic: null };

describe('channel overview save', () => {
  it('reads a voice channel without a limit as 30 and sends nothing when nothing else changed', () => {
    const base = overviewForm(voice);
    expect(base.userLimit).toBe(30);
    expect(overviewForm({ ...voice, userLimit: 0 }).userLimit).toBe(30);
    expect(overviewSave(base, { ...base }, base)).toBeNull();
  });

  it.each([
    ['a topic-only change beside another manager’s rename saves', { topic: ' о жизни ' }, { name: 'переименован' }, { send: { topic: 'о жизни' } }],
    ['a rename over another manager’s rename is refused', { name: 'мой' }, { name: 'переименован' }, { refusal: CHANGED_MEANWHILE }],
    ['the same rename as the other manager’s is no conflict', { name: 'переименован' }, { name: 'переименован' }, { send: { name: 'переименован' } }],
    ['an empty name is refused', { name: '   ' }, {}, { refusal: NAME_REQUIRED }],
    ['a cleared topic goes out as null', { topic: '' }, {}, { send: { topic: null } }],
  ])('%s', (_, edit, meanwhile, expected) => {
    const base = overviewForm({ ...text, topic: 'было' });
    const current = { ...base, ...meanwhile };
    expect(overviewSave(base, { ...base, ...edit }, current)).toEqual(expected);
  });

  it('holds a voice limit within 1 to 30', () => {
    const base = overviewForm({ ...voice, userLimit: 10 });
    expect(overviewSave(base, { ...base, userLimit: 99 }, base)).toEqual({ send: { userLimit: 30 } });
    expect(overviewSave(base, { ...base, userLimit: 0 }, base)).toEqual({ send: { userLimit: 1 } });
  });
});
