// Lint of the interface, localcloud and the end-to-end tests. A deliberate set: the recommended
// JavaScript and TypeScript rules and the React hooks rules. No type-aware rules: they need the
// whole program and triple the run time, which the type check already pays for. Style is
// Prettier's business, not ESLint's.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['**/node_modules/**', 'dist/**', 'build*/**', 'ui/public/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    rules: {
      // Unused names are errors, except the deliberate `_name` ones (table rows, interface slots).
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none', ignoreRestSiblings: true },
      ],
    },
  },
  {
    files: ['ui/**/*.{ts,tsx}'],
    ...reactHooks.configs.flat['recommended-latest'],
    languageOptions: { globals: globals.browser },
    rules: {
      ...reactHooks.configs.flat['recommended-latest'].rules,
      // A missing dependency is a stale value waiting to happen: an error, not a warning to skim.
      'react-hooks/exhaustive-deps': 'error',
      // These two flag sound, common forms (a field reset when its dialog opens, the latest
      // callback kept in a ref) more often than faults.
      'react-hooks/set-state-in-effect': 'off',
      'react-hooks/refs': 'off',
    },
  },
  {
    files: ['localcloud/**/*.ts', 'tests/e2e/**/*.mjs', 'ui/vite.config.ts', 'eslint.config.js'],
    languageOptions: { globals: globals.node },
  },
  {
    // Test files: the page scripts of the end-to-end tests run in the browser.
    files: ['tests/e2e/**/*.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);
