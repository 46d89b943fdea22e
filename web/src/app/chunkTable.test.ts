// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import './chunkTable';
import { chunkLoader, loadChunk } from '../kit/chunks';
import { CALL_PRELOADS, START_PRELOADS } from '../kit/idlePreload';
import { Lightbox } from '../features/chat/attachments/Lightbox';
import BotCommandsPanel from '../features/chat/bots/BotCommandsPanel';
import { MediaPanel } from '../features/chat/media/MediaPanel';
import { MediaPlayer } from '../features/chat/media/MediaPlayer';
import { MediaStage } from '../features/chat/media/MediaStage';
import { BoostsPage } from '../features/guildSettings/overview/OverviewPages';

describe('the chunk table', () => {
  it('registers every name the idle queues preload', () => {
    const missing = [...START_PRELOADS, ...CALL_PRELOADS].filter((name) => chunkLoader(name) === null);
    expect(missing).toEqual([]);
  });

  it.each([
    ['картинка', { Lightbox }],
    ['плеер', { MediaPlayer, MediaStage, MediaPanel }],
    ['команды-ботов', { default: BotCommandsPanel }],
    ['бусты-страница', { BoostsPage }],
  ])('loads the real screens under «%s»', async (name, screens) => {
    const module = await loadChunk(name);
    for (const [exportName, screen] of Object.entries(screens)) expect(module[exportName], exportName).toBe(screen);
  });
});
