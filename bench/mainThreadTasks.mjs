// The page's main-thread tasks from a Chromium trace, each with its wall time and its thread's own CPU
// time: on a loaded machine a task's wall time also holds the time it waited for a processor, which
// its CPU time leaves out.
const MAIN_THREAD = 'CrRendererMain';

/** Starts a trace of the page; `stop()` answers its main-thread tasks as { wallMs, cpuMs }. */
export async function traceMainThreadTasks(context, page) {
  const session = await context.newCDPSession(page);
  const events = [];
  session.on('Tracing.dataCollected', ({ value }) => events.push(...value));
  await session.send('Tracing.start', { categories: 'disabled-by-default-devtools.timeline', transferMode: 'ReportEvents' });
  return {
    async stop() {
      const complete = new Promise((done) => session.once('Tracing.tracingComplete', done));
      await session.send('Tracing.end');
      await complete;
      await session.detach();
      const mains = new Set(events.filter((e) => e.name === 'thread_name' && e.args?.name === MAIN_THREAD).map((e) => `${e.pid}:${e.tid}`));
      return events
        .filter((e) => e.name === 'RunTask' && e.ph === 'X' && mains.has(`${e.pid}:${e.tid}`))
        // A task the trace's start cut into can report more CPU than wall time: it is held to its wall.
        .map((e) => ({ wallMs: e.dur / 1000, cpuMs: Math.min(e.tdur ?? e.dur, e.dur) / 1000 }));
    },
  };
}
