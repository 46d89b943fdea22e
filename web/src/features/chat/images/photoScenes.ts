// The ten scene backgrounds of the camera, painted by our own hand on a canvas: the same id always
// gives the same picture, at any size. No photograph and no maker's mark is in any of them.
import { addGrain, randomOf } from './backgrounds';

type Context = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
type Stops = readonly (readonly [number, string])[];

interface Brush {
  ctx: Context;
  w: number;
  h: number;
  big: number;
  random: () => number;
  /** A linear gradient between two points in fractions of the picture. */
  linear(x0: number, y0: number, x1: number, y1: number, stops: Stops): CanvasGradient;
  rect(x: number, y: number, width: number, height: number, style: string | CanvasGradient): void;
  glow(x: number, y: number, radius: number, colour: string, alpha?: number): void;
  poly(points: readonly (readonly [number, number])[], style: string | CanvasGradient): void;
}

function brushOf(ctx: Context, w: number, h: number, id: string): Brush {
  const big = Math.max(w, h);
  return {
    ctx,
    w,
    h,
    big,
    random: randomOf(`фото:${id}`),
    linear(x0, y0, x1, y1, stops) {
      const g = ctx.createLinearGradient(x0 * w, y0 * h, x1 * w, y1 * h);
      for (const [at, colour] of stops) g.addColorStop(at, colour);
      return g;
    },
    rect(x, y, width, height, style) {
      ctx.fillStyle = style;
      ctx.fillRect(x * w, y * h, width * w, height * h);
    },
    glow(x, y, radius, colour, alpha = 1) {
      ctx.save();
      ctx.globalAlpha = alpha;
      const g = ctx.createRadialGradient(x * w, y * h, 0, x * w, y * h, radius * big);
      g.addColorStop(0, colour);
      g.addColorStop(1, 'transparent');
      ctx.fillStyle = g;
      ctx.fillRect(0, 0, w, h);
      ctx.restore();
    },
    poly(points, style) {
      ctx.beginPath();
      points.forEach(([x, y], index) => (index === 0 ? ctx.moveTo(x * w, y * h) : ctx.lineTo(x * w, y * h)));
      ctx.closePath();
      ctx.fillStyle = style;
      ctx.fill();
    },
  };
}

/** Soft round spots of light, the way lights far behind a focused face look. */
function bokeh(b: Brush, count: number, area: readonly [number, number, number, number], colours: readonly string[], alpha: number): void {
  const [x, y, width, height] = area;
  for (let i = 0; i < count; i += 1) {
    const colour = colours[Math.floor(b.random() * colours.length)];
    b.glow(x + b.random() * width, y + b.random() * height, 0.01 + b.random() * 0.03, colour, alpha * (0.5 + b.random() * 0.5));
  }
}

/** A row of buildings along a baseline, with lit windows when `lit` is above 0. */
function skyline(b: Brush, base: number, tallest: number, colour: string, lit: number, windows: readonly string[]): void {
  let x = -0.02;
  while (x < 1.02) {
    const width = 0.03 + b.random() * 0.06;
    const top = base - (0.15 + b.random() * 0.85) * tallest;
    b.rect(x, top, width, base - top + 0.001, colour);
    for (let wy = top + 0.015; wy < base - 0.01; wy += 0.022) {
      for (let wx = x + 0.006; wx < x + width - 0.008; wx += 0.012) {
        if (b.random() < lit) b.rect(wx, wy, 0.005, 0.009, windows[Math.floor(b.random() * windows.length)]);
      }
    }
    x += width + b.random() * 0.008;
  }
}

function beach(b: Brush): void {
  b.rect(0, 0, 1, 0.56, b.linear(0, 0, 0, 0.56, [[0, '#26335c'], [0.45, '#74598a'], [0.82, '#e88a5e'], [1, '#f6c487']]));
  b.glow(0.68, 0.54, 0.3, '#ffd29a', 0.85);
  b.glow(0.68, 0.54, 0.035, '#fff1d2');
  b.poly([[0, 0.56], [0, 0.5], [0.1, 0.47], [0.22, 0.49], [0.34, 0.56]], '#2c2442');
  b.rect(0, 0.56, 1, 0.24, b.linear(0, 0.56, 0, 0.8, [[0, '#4a5a86'], [1, '#27304f']]));
  const { ctx, w, h } = b;
  for (let i = 0; i < 40; i += 1) {
    const y = 0.57 + b.random() * 0.2;
    const spread = 0.02 + (y - 0.56) * 0.6;
    const x = 0.68 + (b.random() - 0.5) * spread * 2;
    b.rect(x, y, 0.01 + b.random() * 0.03, 0.003, 'rgb(255 205 150 / 0.55)');
  }
  ctx.beginPath();
  ctx.moveTo(0, 0.8 * h);
  for (let x = 0; x <= 1.001; x += 0.02) ctx.lineTo(x * w, (0.8 + Math.sin(x * 9) * 0.012) * h);
  ctx.lineTo(w, h);
  ctx.lineTo(0, h);
  ctx.closePath();
  ctx.fillStyle = b.linear(0, 0.78, 0, 1, [[0, '#b98a5d'], [0.15, '#d8a974'], [1, '#a87448']]);
  ctx.fill();
  ctx.strokeStyle = 'rgb(255 250 240 / 0.6)';
  ctx.lineWidth = Math.max(1, h * 0.004);
  ctx.stroke();
}

function leaves(b: Brush, x: number, y: number, size: number): void {
  const { ctx, w, h } = b;
  const greens = ['#3f6e3f', '#5a8f52', '#4b7d48', '#6da061'];
  for (let i = 0; i < 16; i += 1) {
    const angle = -Math.PI / 2 + (b.random() - 0.5) * 2.4;
    const length = size * (0.5 + b.random() * 0.5);
    ctx.save();
    ctx.translate(x * w + Math.cos(angle) * length * 0.5 * b.big, y * h + Math.sin(angle) * length * 0.5 * b.big);
    ctx.rotate(angle);
    ctx.beginPath();
    ctx.ellipse(0, 0, length * 0.5 * b.big, length * 0.12 * b.big, 0, 0, Math.PI * 2);
    ctx.fillStyle = greens[i % greens.length];
    ctx.fill();
    ctx.restore();
  }
}

function books(b: Brush, x: number, y: number, width: number, tallest: number, palette: readonly string[]): void {
  let at = x;
  while (at < x + width - 0.012) {
    const thick = 0.008 + b.random() * 0.012;
    const tall = tallest * (0.7 + b.random() * 0.3);
    b.rect(at, y - tall, Math.min(thick, x + width - at), tall, palette[Math.floor(b.random() * palette.length)]);
    at += thick + 0.002;
  }
}

function office(b: Brush): void {
  b.rect(0, 0, 1, 1, b.linear(0, 0, 0, 1, [[0, '#ebe6de'], [1, '#d3cbbf']]));
  b.glow(0.23, 0.4, 0.45, '#fffaf0', 0.7);
  b.rect(0.06, 0.1, 0.34, 0.52, '#f5f2ec');
  b.rect(0.075, 0.125, 0.31, 0.47, b.linear(0, 0.12, 0, 0.6, [[0, '#bcd6ea'], [1, '#eaf2f5']]));
  b.rect(0.225, 0.125, 0.01, 0.47, '#f5f2ec');
  b.rect(0.075, 0.35, 0.31, 0.012, '#f5f2ec');
  b.rect(0, 0.8, 1, 0.2, b.linear(0, 0.8, 0, 1, [[0, '#a77a50'], [1, '#7a5435']]));
  for (let x = 0.08; x < 1; x += 0.16) b.rect(x, 0.8, 0.002, 0.2, 'rgb(60 35 20 / 0.35)');
  b.rect(0.6, 0.3, 0.32, 0.018, '#96683f');
  books(b, 0.62, 0.3, 0.2, 0.11, ['#44617a', '#b5643c', '#d9c7a3', '#5d7551', '#8a4b4b']);
  b.poly([[0.86, 0.3], [0.85, 0.25], [0.9, 0.25], [0.89, 0.3]], '#d8d0c3');
  leaves(b, 0.875, 0.25, 0.04);
  b.rect(0.48, 0.66, 0.46, 0.03, '#8b5e3c');
  b.rect(0.5, 0.69, 0.015, 0.11, '#6e4a2f');
  b.rect(0.91, 0.69, 0.015, 0.11, '#6e4a2f');
  b.poly([[0.41, 0.8], [0.395, 0.66], [0.465, 0.66], [0.45, 0.8]], '#cfc6b8');
  leaves(b, 0.43, 0.62, 0.16);
}

function room(b: Brush): void {
  b.rect(0, 0, 1, 1, b.linear(0, 0, 1, 1, [[0, '#8a6a52'], [1, '#4f3a2d']]));
  b.glow(0.2, 0.36, 0.55, '#ffbf7a', 0.5);
  b.rect(0.19, 0.3, 0.006, 0.6, '#2c211b');
  b.poly([[0.16, 0.3], [0.175, 0.2], [0.22, 0.2], [0.235, 0.3]], '#f0d3a0');
  b.glow(0.197, 0.3, 0.08, '#fff0c8', 0.9);
  b.rect(0.32, 0.18, 0.16, 0.2, '#3a2a20');
  b.rect(0.33, 0.195, 0.14, 0.17, b.linear(0.33, 0.2, 0.47, 0.37, [[0, '#7b8f86'], [1, '#c8a878']]));
  b.rect(0.6, 0.12, 0.36, 0.8, '#3b281d');
  const palette = ['#7f3b2c', '#b9854b', '#4e5f4a', '#d8c29a', '#3f4a60', '#9c5a3c'];
  for (let shelf = 0; shelf < 4; shelf += 1) {
    const floor = 0.3 + shelf * 0.19;
    b.rect(0.615, floor - 0.16, 0.33, 0.16, '#2a1c14');
    books(b, 0.62, floor, 0.32, 0.14, palette);
    b.rect(0.6, floor, 0.36, 0.014, '#4a3223');
  }
  b.rect(0, 0.9, 1, 0.1, '#33251c');
}

function forest(b: Brush): void {
  b.rect(0, 0, 1, 1, b.linear(0, 0, 0, 0.7, [[0, '#cfe0d6'], [1, '#eef2e6']]));
  b.glow(0.72, 0.12, 0.4, '#fff8dc', 0.6);
  const { ctx, w, h } = b;
  for (const [base, colour, size] of [[0.5, '#a3bba8', 0.12], [0.58, '#6f977a', 0.18], [0.68, '#335c41', 0.26]] as const) {
    for (let x = -0.05; x < 1.05; x += size * 0.35 + b.random() * size * 0.25) {
      const tall = size * (0.8 + b.random() * 0.5);
      ctx.beginPath();
      ctx.moveTo(x * w, (base - tall) * h);
      ctx.lineTo((x + size * 0.22) * w, base * h);
      ctx.lineTo((x - size * 0.22) * w, base * h);
      ctx.closePath();
      ctx.fillStyle = colour;
      ctx.fill();
    }
    b.rect(0, base - 0.002, 1, 0.82 - base + 0.002, colour);
  }
  b.rect(0, 0.82, 1, 0.18, b.linear(0, 0.82, 0, 1, [[0, '#8d6443'], [1, '#6b4a30']]));
  for (let y = 0.85; y < 1; y += 0.045) b.rect(0, y, 1, 0.003, 'rgb(50 30 15 / 0.4)');
  b.rect(0, 0.6, 1, 0.028, '#7a5235');
  for (let x = 0.01; x < 1; x += 0.035) b.rect(x, 0.628, 0.008, 0.192, '#6a452c');
  for (let x = 0.06; x < 1; x += 0.24) b.rect(x, 0.58, 0.022, 0.24, '#5c3b25');
}

function prison(b: Brush): void {
  b.rect(0, 0, 1, 1, b.linear(0, 0, 0, 1, [[0, '#5f6267'], [1, '#3a3c40']]));
  for (let row = 0; row * 0.07 < 1; row += 1) {
    b.rect(0, row * 0.07, 1, 0.003, 'rgb(0 0 0 / 0.18)');
    for (let x = (row % 2) * 0.06; x < 1; x += 0.12) b.rect(x, row * 0.07, 0.002, 0.07, 'rgb(0 0 0 / 0.14)');
  }
  b.poly([[0.56, 0.3], [0.78, 0.3], [0.62, 1], [0.18, 1]], b.linear(0.6, 0.3, 0.4, 1, [[0, 'rgb(255 244 214 / 0.28)'], [1, 'rgb(255 244 214 / 0.04)']]));
  b.rect(0.55, 0.07, 0.24, 0.24, '#2a2b2e');
  b.rect(0.565, 0.085, 0.21, 0.21, b.linear(0, 0.08, 0, 0.3, [[0, '#e6eef5'], [1, '#c9d7e2']]));
  b.glow(0.67, 0.19, 0.18, '#fffbe8', 0.55);
  for (let x = 0.6; x < 0.77; x += 0.045) b.rect(x, 0.085, 0.008, 0.21, '#2a2b2e');
  for (let x = 0.03; x < 1; x += 0.09) b.rect(x, 0, 0.016, 1, b.linear(x, 0, x + 0.016, 0, [[0, '#1d1e21'], [0.4, '#5b5e63'], [1, '#1d1e21']]));
  b.rect(0, 0.16, 1, 0.02, '#26272a');
  b.rect(0, 0.86, 1, 0.02, '#26272a');
}

function cockpit(b: Brush): void {
  b.rect(0, 0, 1, 0.62, b.linear(0, 0, 0, 0.62, [[0, '#1c2847'], [0.4, '#675a87'], [0.78, '#efa45a'], [1, '#ffd8a2']]));
  b.glow(0.5, 0.56, 0.3, '#ffe0b0', 0.8);
  for (let i = 0; i < 60; i += 1) b.glow(b.random(), 0.5 + b.random() * 0.12, 0.03 + b.random() * 0.05, 'rgb(255 226 205)', 0.35);
  b.rect(0, 0, 1, 0.07, '#111318');
  b.poly([[0, 0], [0.1, 0], [0.04, 0.62], [0, 0.62]], '#111318');
  b.poly([[1, 0], [0.9, 0], [0.96, 0.62], [1, 0.62]], '#111318');
  b.poly([[0.47, 0], [0.53, 0], [0.515, 0.6], [0.485, 0.6]], '#111318');
  b.poly([[0, 0.62], [0.2, 0.55], [0.8, 0.55], [1, 0.62], [1, 1], [0, 1]], '#1b1e24');
  b.poly([[0.12, 0.6], [0.3, 0.56], [0.7, 0.56], [0.88, 0.6], [0.88, 0.63], [0.12, 0.63]], '#0d0f13');
  const screens = [0.16, 0.34, 0.52, 0.7];
  screens.forEach((x, index) => {
    b.rect(x, 0.67, 0.14, 0.17, '#080b10');
    if (index === 0) {
      b.rect(x + 0.01, 0.68, 0.12, 0.07, '#2f6fb5');
      b.rect(x + 0.01, 0.75, 0.12, 0.08, '#7a5232');
    } else {
      for (let row = 0; row < 6; row += 1) b.rect(x + 0.012, 0.685 + row * 0.024, 0.03 + b.random() * 0.08, 0.006, index % 2 ? '#52e0c4' : '#9be36a');
    }
  });
  for (let i = 0; i < 14; i += 1) b.rect(0.16 + i * 0.049, 0.88, 0.02, 0.03, i % 4 === 0 ? '#f2b33d' : '#3a3f48');
}

function stitching(b: Brush, points: readonly (readonly [number, number])[], colour: string): void {
  const { ctx, w, h } = b;
  ctx.save();
  ctx.strokeStyle = colour;
  ctx.lineWidth = Math.max(1, h * 0.004);
  ctx.setLineDash([h * 0.012, h * 0.008]);
  ctx.beginPath();
  points.forEach(([x, y], index) => (index === 0 ? ctx.moveTo(x * w, y * h) : ctx.lineTo(x * w, y * h)));
  ctx.stroke();
  ctx.restore();
}

function seatBack(b: Brush, x: number, colour: string, panel: string): void {
  b.poly([[x, 1], [x + 0.02, 0.42], [x + 0.06, 0.36], [x + 0.2, 0.36], [x + 0.24, 0.42], [x + 0.26, 1]], colour);
  b.poly([[x + 0.06, 1], [x + 0.07, 0.5], [x + 0.19, 0.5], [x + 0.2, 1]], panel);
}

function lamborghini(b: Brush): void {
  b.rect(0, 0, 1, 1, '#111113');
  b.rect(0.05, 0.06, 0.9, 0.36, b.linear(0, 0.06, 0, 0.42, [[0, '#0d1424'], [1, '#26304a']]));
  bokeh(b, 18, [0.06, 0.2, 0.88, 0.2], ['#ffb25c', '#ff6a4a', '#9fc8ff'], 0.5);
  b.poly([[0, 0.55], [0.3, 0.46], [0.7, 0.46], [1, 0.55], [1, 0.62], [0, 0.62]], '#1c1c20');
  stitching(b, [[0.02, 0.575], [0.3, 0.495], [0.7, 0.495], [0.98, 0.575]], '#e8b917');
  seatBack(b, 0.04, '#1d1d21', '#27272c');
  seatBack(b, 0.7, '#1d1d21', '#27272c');
  stitching(b, [[0.1, 1], [0.11, 0.5], [0.23, 0.5], [0.24, 1]], '#e8b917');
  stitching(b, [[0.76, 1], [0.77, 0.5], [0.89, 0.5], [0.9, 1]], '#e8b917');
  b.poly([[0.4, 1], [0.42, 0.64], [0.58, 0.64], [0.6, 1]], '#18181b');
  for (let i = 0; i < 4; i += 1) b.rect(0.44 + i * 0.032, 0.7, 0.018, 0.02, '#f0a32a');
}

function bmw(b: Brush): void {
  b.rect(0, 0, 1, 1, '#1a1614');
  b.rect(0.1, 0.02, 0.8, 0.22, b.linear(0, 0.02, 0, 0.24, [[0, '#223257'], [1, '#c9836a']]));
  b.rect(0.1, 0.12, 0.8, 0.006, '#1a1614');
  b.rect(0.03, 0.3, 0.94, 0.26, b.linear(0, 0.3, 0, 0.56, [[0, '#3b3f66'], [1, '#c7846a']]));
  skyline(b, 0.56, 0.2, '#161b31', 0.35, ['#ffd27a', '#ffeab8', '#9ed2ff']);
  bokeh(b, 14, [0.04, 0.46, 0.92, 0.1], ['#ffc070', '#ff8460'], 0.45);
  b.rect(0.49, 0.3, 0.02, 0.26, '#1a1614');
  b.rect(0, 0.56, 1, 0.04, '#5a3a25');
  seatBack(b, 0.06, '#8a5836', '#a06a43');
  seatBack(b, 0.68, '#8a5836', '#a06a43');
  const { ctx, w, h } = b;
  ctx.fillStyle = 'rgb(40 24 14 / 0.5)';
  for (const x0 of [0.13, 0.75]) {
    for (let y = 0.54; y < 0.98; y += 0.03) {
      for (let x = x0 + 0.005; x < x0 + 0.12; x += 0.015) {
        ctx.beginPath();
        ctx.arc(x * w, y * h, Math.max(0.8, h * 0.0025), 0, Math.PI * 2);
        ctx.fill();
      }
    }
  }
}

function orbital(b: Brush): void {
  b.rect(0, 0, 1, 1, '#1b1e23');
  for (let x = 0; x < 1; x += 0.125) b.rect(x, 0, 0.002, 1, 'rgb(0 0 0 / 0.5)');
  const { ctx, w, h, big } = b;
  const pane = [0.8, 0.66] as const;
  ctx.save();
  ctx.beginPath();
  ctx.ellipse(0.5 * w, 0.43 * h, pane[0] * 0.5 * w, pane[1] * 0.5 * h, 0, 0, Math.PI * 2);
  ctx.clip();
  b.rect(0, 0, 1, 1, '#03050b');
  for (let i = 0; i < 140; i += 1) b.rect(b.random(), b.random() * 0.6, 0.0015, 0.0025, `rgb(255 255 255 / ${0.3 + b.random() * 0.6})`);
  const cx = 0.62 * w;
  const cy = 1.45 * h;
  const radius = 1.1 * h;
  const ocean = ctx.createRadialGradient(cx - radius * 0.3, cy - radius * 0.6, radius * 0.1, cx, cy, radius);
  ocean.addColorStop(0, '#2a6cb4');
  ocean.addColorStop(0.6, '#143f7c');
  ocean.addColorStop(1, '#081d40');
  ctx.beginPath();
  ctx.arc(cx, cy, radius, 0, Math.PI * 2);
  ctx.fillStyle = ocean;
  ctx.fill();
  ctx.save();
  ctx.clip();
  for (let i = 0; i < 40; i += 1) b.glow(0.2 + b.random() * 0.8, 0.42 + b.random() * 0.4, 0.01 + b.random() * 0.03, 'rgb(240 246 255)', 0.3);
  ctx.restore();
  // The air is a thin bright rim at the limb, fading both into the planet and out into space.
  const inner = radius * 0.92;
  const outer = radius + big * 0.03;
  const air = ctx.createRadialGradient(cx, cy, inner, cx, cy, outer);
  air.addColorStop(0, 'rgb(140 200 255 / 0)');
  air.addColorStop((radius - inner) / (outer - inner), 'rgb(150 205 255 / 0.75)');
  air.addColorStop(1, 'rgb(140 200 255 / 0)');
  ctx.fillStyle = air;
  ctx.fillRect(0, 0, w, h);
  ctx.restore();
  ctx.strokeStyle = '#2c3038';
  ctx.lineWidth = h * 0.035;
  ctx.beginPath();
  ctx.ellipse(0.5 * w, 0.43 * h, pane[0] * 0.5 * w, pane[1] * 0.5 * h, 0, 0, Math.PI * 2);
  ctx.stroke();
  for (let i = 0; i < 16; i += 1) {
    const angle = (i / 16) * Math.PI * 2;
    b.glow(0.5 + Math.cos(angle) * pane[0] * 0.5, 0.43 + Math.sin(angle) * pane[1] * 0.5, 0.004, '#8a919c');
  }
  b.rect(0.08, 0.86, 0.05, 0.02, '#4fd18b');
  b.rect(0.15, 0.86, 0.05, 0.02, '#e0a032');
}

function tokyo(b: Brush): void {
  b.rect(0, 0, 1, 0.82, b.linear(0, 0, 0, 0.82, [[0, '#0a0f25'], [0.6, '#2a1f4a'], [1, '#5a2e5e']]));
  skyline(b, 0.82, 0.55, '#11152c', 0.12, ['#ffd27a', '#ffffff']);
  skyline(b, 0.82, 0.35, '#181d38', 0.3, ['#ffd27a', '#ffeab8', '#7fe0ff', '#ff8fc0']);
  bokeh(b, 30, [0, 0.6, 1, 0.22], ['#ff6fa8', '#ffb45c', '#6fd8ff'], 0.35);
  for (let x = 0; x <= 1; x += 0.25) b.rect(x - 0.008, 0, 0.016, 0.82, '#0b0b10');
  b.rect(0, 0, 1, 0.03, '#0b0b10');
  b.rect(0, 0.82, 1, 0.18, b.linear(0, 0.82, 0, 1, [[0, '#3a2a24'], [1, '#1e1613']]));
  b.glow(0.1, 0.95, 0.35, '#ffb46e', 0.45);
}

export const PHOTO_SCENES = { beach, office, room, forest, prison, cockpit, lamborghini, bmw, orbital, tokyo } as const;
export type PhotoId = keyof typeof PHOTO_SCENES;

export const isPhotoId = (id: string): id is PhotoId => Object.prototype.hasOwnProperty.call(PHOTO_SCENES, id);

export function paintPhoto(ctx: Context, w: number, h: number, id: PhotoId): void {
  PHOTO_SCENES[id](brushOf(ctx, w, h, id));
  addGrain(ctx, w, h, 3);
}
