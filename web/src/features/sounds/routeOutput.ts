// Sends an element's or a context's sound to an output device, answering how it went.
export type OutputRouting = 'доехал' | 'не доехал' | 'движок не умеет';

export interface SinkTarget {
  sinkId?: unknown;
  setSinkId?: (deviceId: string) => Promise<void>;
}

const cannotRoute = (error: unknown): boolean => {
  if (!(error instanceof Error)) return false;
  const message = error.message.toLowerCase();
  return error.name === 'NotSupportedError' || message.includes('not support') || message.includes('notsupported');
};

/** `deviceId` "" is the system device. */
export async function routeOutput(target: SinkTarget, deviceId: string): Promise<OutputRouting> {
  const hasSetter = typeof target.setSinkId === 'function';
  if (deviceId === '' && (target.sinkId === '' || (target.sinkId === undefined && !hasSetter))) return 'доехал';
  if (!hasSetter) return 'движок не умеет';
  try {
    await target.setSinkId!(deviceId);
  } catch (error) {
    return cannotRoute(error) ? 'движок не умеет' : 'не доехал';
  }
  return typeof target.sinkId === 'string' && target.sinkId !== deviceId ? 'не доехал' : 'доехал';
}

export const sinkSupported = (): boolean => typeof AudioContext !== 'undefined' && typeof (AudioContext.prototype as SinkTarget).setSinkId === 'function';
