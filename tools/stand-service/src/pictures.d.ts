// Types of the stand-in's drawn pictures, for the browser tests that upload one.
export function drawPng(width: number, height: number, rgb: readonly [number, number, number]): Buffer;
export function colourOf(text: string): [number, number, number];
