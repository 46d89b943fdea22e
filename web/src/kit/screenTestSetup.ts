// Every screen test file ends with the page's background watch stopped: its blur timer would
// otherwise fire after the file's document is gone.
import { afterAll } from 'vitest';
import { watchBackground } from './pageBackground';

afterAll(() => watchBackground()());
