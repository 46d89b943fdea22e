// The live level strip of a recording: the latest levels, one 2.5 px bar every 4 px.
import { useEffect, useRef } from 'react';

const WIDTH = 160;
const HEIGHT = 28;

export function VoiceLevels({ levels }: { levels: () => readonly number[] }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const element = canvas.current;
    const context = element?.getContext('2d');
    if (!element || !context) return;
    const ratio = Math.min(2, window.devicePixelRatio || 1);
    element.width = WIDTH * ratio;
    element.height = HEIGHT * ratio;
    context.scale(ratio, ratio);
    let frame = 0;
    const draw = () => {
      const all = levels();
      const shown = all.slice(-Math.floor(WIDTH / 4));
      context.clearRect(0, 0, WIDTH, HEIGHT);
      context.fillStyle = getComputedStyle(element).color;
      shown.forEach((level, i) => {
        const height = Math.max(2, level * HEIGHT);
        context.fillRect(WIDTH - (shown.length - i) * 4, (HEIGHT - height) / 2, 2.5, height);
      });
      frame = requestAnimationFrame(draw);
    };
    frame = requestAnimationFrame(draw);
    return () => cancelAnimationFrame(frame);
  }, [levels]);
  return <canvas ref={canvas} className="voice-levels" style={{ width: WIDTH, height: HEIGHT }} aria-hidden="true" />;
}
