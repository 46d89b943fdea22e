export function pcmWav(rate: number, samples: number, sample: (index: number) => number): Buffer;
