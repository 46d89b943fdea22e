// The six built-in camera backgrounds, painted from a seed: the same id and seed always give the
// same picture.

export const BACKGROUNDS = { 'плечо': 4, 'глубина': 6, 'ореол': 5, 'створ': 4, 'дым': 4, 'ночь': 5 } as const;
export type BackgroundId = keyof typeof BACKGROUNDS;

const PALETTE = ['#8c3b46', '#a94a2b', '#8e6a1c', '#5f7333', '#41684d', '#6f5a48', '#a55c62', '#7b4a24', '#4c5f74', '#6d4f6b'];

export function stringHash(text: string): number {
  let h = 0;
  for (let i = 0; i < text.length; i += 1) h = (h * 31 + text.charCodeAt(i)) >>> 0;
  return h;
}

/** A xorshift generator keyed by a text; numbers in [0, 1). */
export function randomOf(key: string): () => number {
  let x = stringHash(key) || 1;
  return () => {
    x ^= x << 13;
    x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    return x / 4294967296;
  };
}

function hueSaturation(hex: string): [number, number] {
  const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16) / 255);
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  if (max === min) return [0, 0];
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  const h = max === r ? (g - b) / d + (g < b ? 6 : 0) : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
  return [h * 60, s];
}

/** тень, основа and свет of the seed's base colour. */
export function shadesOf(seed: string): { тень: string; основа: string; свет: string } {
  const [h, s] = hueSaturation(PALETTE[stringHash(seed) % 10]);
  const hsl = (sat: number, light: number) => `hsl(${h.toFixed(2)} ${(sat * 100).toFixed(2)}% ${(light * 100).toFixed(2)}%)`;
  return { тень: hsl(0.35 * s, 0.045), основа: hsl(0.4 * s, 0.1), свет: hsl(0.5 * s, 0.34) };
}

type Context = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

export function paintBackground(ctx: Context, w: number, h: number, id: BackgroundId, seed: string): void {
  const { тень, основа, свет } = shadesOf(seed);
  const random = randomOf(`${id}:${seed}`);
  const big = Math.max(w, h);
  const withAlpha = (alpha: number, draw: () => void) => {
    ctx.save();
    ctx.globalAlpha = alpha;
    draw();
    ctx.restore();
  };
  const glow = (x: number, y: number, radius: number, alpha: number, colour = свет) =>
    withAlpha(alpha, () => {
      const g = ctx.createRadialGradient(x, y, 0, x, y, radius);
      g.addColorStop(0, colour);
      g.addColorStop(1, 'transparent');
      ctx.fillStyle = g;
      ctx.fillRect(0, 0, w, h);
    });
  const vignette = (alpha: number) =>
    withAlpha(alpha, () => {
      const g = ctx.createRadialGradient(w / 2, h / 2, 0.25 * Math.min(w, h), w / 2, h / 2, 0.75 * big);
      g.addColorStop(0, 'transparent');
      g.addColorStop(1, тень);
      ctx.fillStyle = g;
      ctx.fillRect(0, 0, w, h);
    });

  ctx.fillStyle = тень;
  ctx.fillRect(0, 0, w, h);
  switch (id) {
    case 'плечо':
      glow(0.26 * w, 0.16 * h, 0.95 * big, 1);
      glow(0.26 * w, 0.16 * h, 0.42 * big, 0.55);
      vignette(0.85);
      break;
    case 'глубина': {
      const g = ctx.createLinearGradient(0.35 * w, h, 0.6 * w, 0);
      g.addColorStop(0, тень);
      g.addColorStop(0.55, основа);
      g.addColorStop(1, свет);
      ctx.fillStyle = g;
      ctx.fillRect(0, 0, w, h);
      vignette(0.7);
      break;
    }
    case 'ореол':
      glow(0.5 * w, 0.42 * h, 0.5 * big, 1);
      glow(0.5 * w, 0.42 * h, 0.22 * big, 0.5);
      vignette(1);
      break;
    case 'створ': {
      const across = ctx.createLinearGradient(0, 0, w, 0);
      across.addColorStop(0, тень);
      across.addColorStop(0.4, основа);
      across.addColorStop(0.5, свет);
      across.addColorStop(0.6, основа);
      across.addColorStop(1, тень);
      ctx.fillStyle = across;
      ctx.fillRect(0, 0, w, h);
      withAlpha(0.75, () => {
        const down = ctx.createLinearGradient(0, 0, 0, h);
        down.addColorStop(0, 'transparent');
        down.addColorStop(1, тень);
        ctx.fillStyle = down;
        ctx.fillRect(0, 0, w, h);
      });
      break;
    }
    case 'дым':
      for (let i = 0; i < 7; i += 1) {
        const x = (random() * 1.2 - 0.1) * w;
        const y = (0.12 + random() * 0.8) * h;
        const radius = (0.55 + random() * 0.5) * big;
        ctx.save();
        ctx.translate(x, y);
        ctx.scale(2.6, 0.42);
        ctx.translate(-x, -y);
        glow(x, y, radius, 0.22);
        ctx.restore();
      }
      vignette(0.9);
      break;
    case 'ночь':
      for (let i = 0; i < 9; i += 1) {
        const x = random() * w;
        const y = random() * h;
        const radius = (0.06 + random() * 0.1) * big;
        withAlpha(0.16 + random() * 0.14, () => {
          const g = ctx.createRadialGradient(x, y, 0, x, y, radius);
          g.addColorStop(0, свет);
          g.addColorStop(0.75, свет);
          g.addColorStop(1, 'transparent');
          ctx.fillStyle = g;
          ctx.fillRect(0, 0, w, h);
        });
      }
      vignette(1);
      break;
  }
  addGrain(ctx, w, h, BACKGROUNDS[id]);
}

/** Film grain: the same noise for every picture of one size, `amount` levels either way. */
export function addGrain(ctx: Context, w: number, h: number, amount: number): void {
  const grain = randomOf(`зерно:${w}x${h}`);
  const image = ctx.getImageData(0, 0, w, h);
  const data = image.data;
  for (let at = 0; at < data.length; at += 4) {
    const offset = (2 * grain() - 1) * amount;
    data[at] += offset;
    data[at + 1] += offset;
    data[at + 2] += offset;
  }
  ctx.putImageData(image, 0, 0);
}
