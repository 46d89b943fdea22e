// Every screen test file ends with the page's background watch stopped: its blur timer would
// otherwise fire after the file's document is gone.
import { configure } from '@testing-library/react';
import { afterAll } from 'vitest';
import { watchBackground } from './pageBackground';

// A file's first screen waits for its chunks and role queries, which take over a second when every
// core is busy; waiting longer changes no verdict, only how soon a failure is told.
configure({ asyncUtilTimeout: 5000 });

afterAll(() => watchBackground()());
