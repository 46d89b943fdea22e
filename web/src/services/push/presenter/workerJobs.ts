// Work on the page's service-worker registration, strictly one job after another. Each job waits
// for the registration and is given at most 5000 ms; a failed one tells its failure callback why.
const JOB_LIMIT_MS = 5000;

export type WorkerJob = (registration: ServiceWorkerRegistration) => Promise<void>;

let tail: Promise<void> = Promise.resolve();

async function registration(): Promise<ServiceWorkerRegistration> {
  const container = typeof navigator !== 'undefined' ? navigator.serviceWorker : undefined;
  const found = container ? await container.getRegistration() : undefined;
  if (!found) throw new Error('no registration');
  return found;
}

async function runBounded(job: WorkerJob): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error('timeout')), JOB_LIMIT_MS);
  });
  try {
    await Promise.race([registration().then(job), late]);
  } finally {
    clearTimeout(timer);
  }
}

/** Resolves when the job has run or failed; it never rejects. */
export function queueWorkerJob(job: WorkerJob, onFail?: (reason: string) => void): Promise<void> {
  const run = tail.then(() =>
    runBounded(job).catch((error: unknown) => {
      onFail?.(error instanceof Error ? error.message : String(error));
    }),
  );
  tail = run;
  return run;
}
