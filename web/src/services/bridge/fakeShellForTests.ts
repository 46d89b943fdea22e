// A stand-in of the desktop shell's bridge object for Vitest and browser tests: it records every
// command, emitted event and channel, answers commands as scripted (an unknown one as the shell
// does), and lets a test fire native events and push channel messages.
// `installFakeShell` is self-contained so that a browser test can hand it to `page.addInitScript`
// and steer it through `window.__fakeShell`.

/** A scripted answer: a value, or a refusal the command rejects with. */
export type FakeReply = { value: unknown } | { refusal: unknown };

export interface FakeShellOptions {
  label?: string;
  replies?: Record<string, FakeReply>;
  /** Page-to-native events answered by a native event: event → [answer event, payload]. */
  answers?: Record<string, [string, unknown]>;
}

export interface FakeShell {
  readonly calls: { command: string; args: unknown }[];
  readonly emitted: { event: string; payload: unknown }[];
  readonly channels: { id: number; onmessage: ((message: unknown) => void) | null }[];
  /** Scripts a command: a fixed answer, or a function of the arguments (Vitest only). */
  reply(command: string, reply: FakeReply | ((args: unknown) => unknown)): void;
  answer(event: string, answerEvent: string, payload: unknown): void;
  fire(event: string, payload?: unknown): void;
  push(channelId: number, message: unknown): void;
  listening(event: string): number;
  setLabel(label: string): void;
  remove(): void;
}

declare global {
  interface Window {
    __fakeShell?: FakeShell;
  }
}

export function installFakeShell(options: FakeShellOptions = {}): FakeShell {
  type Handler = (record: { event: string; id: number; payload: unknown }) => void;
  const replies = new Map<string, FakeReply | ((args: unknown) => unknown)>(Object.entries(options.replies ?? {}));
  const answers = new Map<string, [string, unknown]>(Object.entries(options.answers ?? {}));
  const handlers = new Map<string, Map<number, Handler>>();
  const windowState = { label: options.label ?? 'main' };
  let nextId = 1;

  const fire = (event: string, payload?: unknown) => {
    for (const [id, handler] of [...(handlers.get(event) ?? [])]) handler({ event, id, payload });
  };

  const shell: FakeShell = {
    calls: [],
    emitted: [],
    channels: [],
    reply: (command, reply) => void replies.set(command, reply),
    answer: (event, answerEvent, payload) => void answers.set(event, [answerEvent, payload]),
    fire,
    push: (channelId, message) => shell.channels.find((channel) => channel.id === channelId)?.onmessage?.(message),
    listening: (event) => handlers.get(event)?.size ?? 0,
    setLabel: (label) => void (windowState.label = label),
    remove: () => {
      if (window.__QUORIN_INTERNALS__ === internals) delete window.__QUORIN_INTERNALS__;
      if (window.__fakeShell === shell) delete window.__fakeShell;
    },
  };

  const internals = {
    window: windowState,
    invoke: async (command: string, args?: unknown) => {
      shell.calls.push({ command, args });
      const reply = replies.get(command);
      if (reply === undefined) throw `Command ${command} not found`;
      if (typeof reply === 'function') return reply(args);
      if ('refusal' in reply) throw reply.refusal;
      return reply.value;
    },
    listen: async (event: string, handler: Handler) => {
      const id = nextId++;
      const listeners = handlers.get(event) ?? new Map<number, Handler>();
      handlers.set(event, listeners);
      listeners.set(id, handler);
      return () => void listeners.delete(id);
    },
    emit: async (event: string, payload?: unknown) => {
      shell.emitted.push({ event, payload });
      const answer = answers.get(event);
      if (answer) setTimeout(() => fire(answer[0], answer[1]), 0);
    },
    channel: () => {
      const id = nextId++;
      // Serialised in a command's arguments as the desktop shell's own channels are.
      const channel = Object.defineProperty({ id, onmessage: null }, 'toJSON', { value: () => `__CHANNEL__:${id}` });
      shell.channels.push(channel);
      return channel;
    },
  };

  window.__QUORIN_INTERNALS__ = internals;
  window.__fakeShell = shell;
  return shell;
}
