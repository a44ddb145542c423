import js from '@eslint/js';
import globals from 'globals';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

const FEATURES = ['conversations', 'communities', 'voice', 'preferences'];

/** A pattern for relative imports that climb into one of the given top-level folders. */
function into(folders, message) {
  return { regex: `^(\\.\\./)+(${folders.join('|')})(/|$)`, message };
}

const TESTS = ['*.test.{ts,tsx}', 'testing/**'];

/**
 * One rule per folder; tests may also take the application layer's test store, which builds
 * the whole store the way the application does.
 */
function layerRules() {
  const noApp = into(['app'], 'Only the application layer composes features; nothing imports it.');
  const restrict = (folder, patterns) => [
    {
      files: [`${folder}/**/*.{ts,tsx}`],
      ignores: TESTS.map((test) => `${folder}/**/${test}`),
      rules: { 'no-restricted-imports': ['error', { patterns: [...patterns, noApp] }] },
    },
    {
      files: TESTS.map((test) => `${folder}/**/${test}`),
      rules: { 'no-restricted-imports': ['error', { patterns }] },
    },
  ];
  return [
    ...restrict('core', [into(FEATURES, 'core imports no feature.')]),
    ...FEATURES.flatMap((feature) =>
      restrict(feature, [
        into(
          FEATURES.filter((name) => name !== feature),
          'Features never import each other: go through the store or the application layer.',
        ),
      ]),
    ),
  ];
}

export default tseslint.config(
  { ignores: ['dist', 'node_modules'] },
  {
    files: ['**/*.{ts,tsx}'],
    extends: [js.configs.recommended, ...tseslint.configs.strict],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      '@typescript-eslint/no-explicit-any': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }],
      'no-restricted-syntax': [
        'error',
        {
          selector: 'ExportDefaultDeclaration',
          message: 'Use named exports.',
        },
      ],
    },
  },
  // Imports run one way: app -> features -> core. Features never import each other, and core
  // imports no feature. Tests may build the whole store the way the application does.
  ...layerRules(),
  {
    files: ['*.config.{js,ts}'],
    rules: { 'no-restricted-syntax': 'off' },
  },
);
