import { describe, expect, it, vi } from 'vitest';
import { compileEchoKernels, echoKernels } from './echoKernels';
import { SessionEcho } from './sessionEcho';

describe('the echo filter module the worker carries', () => {
  it('is built into the worker, so a session runs the compiled filter', () => {
    expect(echoKernels()).toBeInstanceOf(WebAssembly.Module);
    const echo = new SessionEcho(960, { now: () => 0, gapUs: 0 }, () => undefined);
    try {
      expect(echo.stage.filterKind).toBe('wasm');
    } finally {
      echo.close();
    }
  });

  it('answers null and says why when the engine refuses the bytes', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    try {
      expect(compileEchoKernels(btoa('not a module'))).toBeNull();
      expect(warn).toHaveBeenCalledWith('[mic] фильтр эха на WebAssembly не собрался, считает TypeScript:', expect.any(WebAssembly.CompileError));
    } finally {
      warn.mockRestore();
    }
  });
});
