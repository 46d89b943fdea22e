// The local media room for a browser test file: started once, steered through its admin routes.
import { spawn, type ChildProcess } from 'node:child_process';
import { resolve } from 'node:path';
import { createInterface } from 'node:readline';

export interface StandRoom {
  process: ChildProcess;
  ws: string;
  admin: string;
  adminToken: string;
  apiKey: string;
  apiSecret: string;
}

export interface RoomTrack {
  sid: string;
  source: string;
  muted: boolean;
  dtx: boolean;
  receiving: boolean;
  frames: number;
  dominantHz: number | null;
}
export interface RoomParticipantState {
  identity: string;
  tracks: RoomTrack[];
}

export async function startStandRoom(extraArgs: string[] = []): Promise<StandRoom> {
  const child = spawn(process.execPath, [resolve(__dirname, '../../tools/stand-room/src/main.js'), ...extraArgs], { stdio: ['ignore', 'pipe', 'pipe'] });
  // A room that dies under a journey takes the reason with it unless its last words are kept.
  const lastWords: string[] = [];
  createInterface({ input: child.stderr! }).on('line', (text) => {
    lastWords.push(text);
    if (lastWords.length > 40) lastWords.shift();
  });
  child.once('exit', (code, signal) => {
    if (code !== 0 && signal !== 'SIGTERM') console.error(`stand-room ended (${code ?? signal}); its last lines:\n${lastWords.join('\n')}`);
  });
  const line = await new Promise<string>((done, fail) => {
    createInterface({ input: child.stdout! }).once('line', done);
    child.once('exit', (code) => fail(new Error(`stand-room ended with ${code}`)));
  });
  return { process: child, ...(JSON.parse(line) as Omit<StandRoom, 'process'>) };
}

export async function roomAdmin<T>(room: StandRoom, path: string, body?: unknown): Promise<T> {
  const response = await fetch(`${room.admin}${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { 'x-admin-token': room.adminToken, 'content-type': 'application/json' },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  if (!response.ok) throw new Error(`stand-room ${path}: ${response.status} ${await response.text()}`);
  return (await response.json()) as T;
}

/** One participant of a room as the room sees it, or null. */
export async function roomParticipant(room: StandRoom, roomName: string, identity: string): Promise<RoomParticipantState | null> {
  const state = await roomAdmin<{ rooms: { name: string; participants: RoomParticipantState[] }[] }>(room, '/state');
  return state.rooms.find((entry) => entry.name === roomName)?.participants.find((participant) => participant.identity === identity) ?? null;
}
