// ESLint over the web client and the Node tools beside it. Run from the repository root as
// tools/lint.d/eslint.sh; the paths below are relative to that root.
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// The desktop shell runs the page in Chromium 102, which has neither.
const OLD_CHROMIUM_GAPS = [
  { object: 'AbortSignal', property: 'timeout', message: 'Chromium 102 lacks it: use requestWithin or a timer.' },
  { object: 'AbortSignal', property: 'any', message: 'Chromium 102 lacks it: use сложитьСигналы.' },
];
const STORE_OWNS_KEYS = 'The voice store reads and writes the stored settings: take them from store/voice.';

export default defineConfig(
  // The web client's shared modules as the stand-in's setup compiles them: checked at their source.
  { ignores: ['tools/stand-service/web-shared/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['web/src/**/*.{ts,tsx}'],
    extends: [reactHooks.configs.flat.recommended],
    languageOptions: { globals: globals.browser },
    rules: {
      'react-hooks/exhaustive-deps': 'error',
      'no-restricted-properties': ['error', ...OLD_CHROMIUM_GAPS],
      'no-restricted-syntax': [
        'error',
        { selector: "Property[key.name='imageOrientation'][value.value='from-image']", message: "Chromium 102 refuses it: use orientedBitmap." },
      ],
    },
  },
  {
    files: ['web/src/shared/pictureBitmap.ts', 'web/src/shared/pictureBitmap.test.ts'],
    rules: { 'no-restricted-syntax': 'off' },
  },
  {
    // The voice engine is handed its settings and memories by the voice store, the keys' one owner.
    files: ['web/src/features/voiceEngine/**/*.{ts,tsx}'],
    ignores: ['web/src/features/voiceEngine/**/*.test.{ts,tsx}'],
    rules: {
      'no-restricted-globals': ['error', { name: 'localStorage', message: STORE_OWNS_KEYS }],
      'no-restricted-properties': [
        'error',
        ...OLD_CHROMIUM_GAPS,
        { object: 'window', property: 'localStorage', message: STORE_OWNS_KEYS },
        { object: 'globalThis', property: 'localStorage', message: STORE_OWNS_KEYS },
      ],
    },
  },
  {
    files: ['web/e2e/**/*.ts', 'web/*.{ts,js}', 'web/bundling/*.ts', 'tools/**/*.{js,mjs}'],
    languageOptions: { globals: globals.node },
  },
  {
    // The boot scripts run before the application and must still run in engines too old for it:
    // ES2015 syntax, so their catch clauses keep naming the error they drop.
    files: ['web/public/*.js'],
    ignores: ['web/public/sw.js'],
    languageOptions: { ecmaVersion: 2015, sourceType: 'script', globals: globals.browser },
    rules: { '@typescript-eslint/no-unused-vars': ['error', { caughtErrors: 'none' }] },
  },
  {
    // The sibling service's return page runs on its own, without the application.
    files: ['web/public/vorla/*.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
  },
  {
    files: ['web/public/sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
);
