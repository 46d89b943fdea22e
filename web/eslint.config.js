// ESLint over the web client and the Node tools beside it. Run from the repository root as
// tools/lint.d/eslint.sh; the paths below are relative to that root.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['**/node_modules/**', 'build/**'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['web/src/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
  },
  {
    files: ['web/src/**/*.{ts,tsx}'],
    ...reactHooks.configs.flat.recommended,
  },
  {
    files: ['web/src/**/*.{ts,tsx}'],
    rules: { 'react-hooks/exhaustive-deps': 'error' },
  },
  {
    files: ['web/e2e/**/*.ts', 'web/*.{ts,js}', 'tools/**/*.js'],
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
    files: ['web/public/sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
);
