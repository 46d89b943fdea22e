// Throughput of the gateway dispatch into the stores, and of history merging at 10,000 and 50,000
// messages. Run by bench/web-dispatch.sh; bench/web-dispatch-turns.mjs runs the same frames through
// the modules bundled as the page's build makes them, several trees in turns in one process.
import { writeFileSync } from 'node:fs';
import { bench, describe } from 'vitest';
import { loadWireValidation } from '../../shared/wireValidation';
import { useSession } from '../../services/session/useSession';
import { installFrameHandlers } from '../session/frames';
import { applyFrames } from '../core/frameIntake';
import { frameSchemaOf } from '../core/frames';
import { checkSafely } from '../../shared/wireValidation';
import { mergeLatestPage, mergeOlderPage, mergeByIds, insertIntoFeed } from './feedRules';
import { Feed } from './messageFeed';
import { receiveMessage } from './receiveMessage';
import type { Message } from '../core/types';
import { initialAppState, useApp } from '../core/useApp';
import { CHANNELS, benchUser, mixedFrames, wireMessage as wire } from './dispatchFramesForTests';

const FRAMES = 10_000;
installFrameHandlers();
await loadWireValidation();
useSession.setState({ status: 'in', user: benchUser });

const frames = mixedFrames(FRAMES);
const texts = frames.map((frame) => JSON.stringify(frame));
// What the product does with each frame: the connection reads it off the socket's text and holds it
// (connectGateway, takeGatewayFrame), then the burst is applied in one write. The parse is the
// dispatch's own cost as much as the floor's, so each run parses the texts again.
const fromTheSocket = () => applyFrames(texts.map((text) => ({ frame: JSON.parse(text) as { t: string; d: unknown } })));
const FEED_SIZES = [10_000, 50_000];
const messageFrames = (count: number) => Array.from({ length: count }, (_, n) => JSON.parse(JSON.stringify({ t: 'msg:new', d: { message: wire(n, 'c0') } })) as { t: string; d: unknown });

function freshStore() {
  useApp.setState({ ...initialAppState(), messages: Object.fromEntries(Array.from({ length: CHANNELS }, (_, i) => [`c${i}`, Feed.empty])) });
}

describe(`dispatch of ${FRAMES} frames (one run = ${FRAMES} frames)`, () => {
  bench('mixed frames over 20 held channels', () => {
    freshStore();
    fromTheSocket();
  }, { setup: freshStore, iterations: 20 });

  // What reading the frames costs at the least: dispatch is judged against this, measured in the same run.
  const floor = () => {
    for (const text of texts) {
      const frame = JSON.parse(text) as { t: string; d: unknown };
      const schema = frameSchemaOf(frame.t);
      if (schema) checkSafely(schema, frame.d);
    }
  };
  bench('the floor: JSON.parse and the schema check of the same frames', floor, { iterations: 20 });

  // On a loaded machine the two runs above may meet different loads: the same two are also taken in
  // turns, each one first every other time, so that neither always pays for what the other left.
  const pairs: { floor: number; dispatch: number }[] = [];
  const timed = (run: () => void) => {
    const started = performance.now();
    run();
    return performance.now() - started;
  };
  const dispatch = fromTheSocket;
  bench('dispatch and the floor, alternated', () => {
    freshStore();
    const floorFirst = pairs.length % 2 === 0;
    const first = timed(floorFirst ? floor : dispatch);
    const second = timed(floorFirst ? dispatch : floor);
    pairs.push(floorFirst ? { floor: first, dispatch: second } : { floor: second, dispatch: first });
    const out = process.env.QUORIN_BENCH_PAIRS;
    if (out) writeFileSync(out, JSON.stringify(pairs));
  }, { iterations: 21 });
});

for (const size of FEED_SIZES) {
  const growingHeld = messageFrames(size).map((frame) => ({ frame }));
  describe(`msg:new into one channel whose history is being read (one run = ${size} frames)`, () => {
    bench(`feed grows to ${size}`, () => {
      freshStore();
      useApp.setState({ читаетИсторию: 'c0' });
      applyFrames(growingHeld);
    }, { iterations: size > 10_000 ? 6 : 20 });
  });
}

for (const size of FEED_SIZES) {
  const list: Message[] = Array.from({ length: size }, (_, n) => receiveMessage(wire(n, 'c0')));
  const history = Feed.of(list);
  const latestPage = list.slice(-50).map((message) => ({ ...message, content: `${message.content} (правка)` }));
  const olderPages = Array.from({ length: size / 50 }, (_, page) => list.slice(page * 50, page * 50 + 50));
  const windowPage = list.slice(size / 2, size / 2 + 50);

  describe(`history merging at ${size} messages`, () => {
    bench(`${size} messages appended one by one by the insertion rule`, () => {
      let feed = Feed.empty;
      for (const message of list) feed = insertIntoFeed(feed, message);
    }, { iterations: 5 });
    bench(`latest page into a ${size}-message feed`, () => {
      mergeLatestPage(history, latestPage);
    });
    bench(`${size / 50} older pages prepended one by one up to ${size}`, () => {
      let feed = Feed.empty;
      for (let page = olderPages.length - 1; page >= 0; page -= 1) feed = mergeOlderPage(feed, olderPages[page]).feed;
    }, { iterations: 5 });
    bench(`a page of 50 merged by id into the middle of a ${size}-message feed`, () => {
      mergeByIds(history, windowPage);
    });
    bench(`a ${size}-message window merged by id into a ${size}-message feed`, () => {
      mergeByIds(history, list);
    }, { iterations: 5 });
    bench(`one out-of-order message inserted into ${size}`, () => {
      insertIntoFeed(history, { ...list[size / 2], id: '1699999999999999999' });
    });
  });
}
