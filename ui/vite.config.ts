import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

const deploymentFile = fileURLToPath(new URL('../config/deployment.json', import.meta.url));

// Deployment settings are fixed at build time. TURN credentials never live in the
// repository: they come from the build environment and default to empty.
function deploymentSettings(): Record<string, unknown> {
  const settings = JSON.parse(readFileSync(deploymentFile, 'utf8')) as Record<string, unknown>;
  return {
    ...settings,
    // Builds for another service (and parallel end-to-end runs) may name their own origin.
    primaryOrigin: process.env.ZEPHRO_PRIMARY_ORIGIN ?? settings.primaryOrigin,
    turnUsername: process.env.ZEPHRO_TURN_USERNAME ?? '',
    turnCredential: process.env.ZEPHRO_TURN_CREDENTIAL ?? '',
  };
}

/** The start-up module that reads the stored sign-in; the page runs it ahead of the entry. */
const STARTUP_ENTRY = 'storedSignIn';

/**
 * Puts a script tag for the named entry chunk ahead of the page's entry script. The browser
 * then runs that small module as soon as it arrives (async: without waiting for the document
 * or its style sheets), while the entry script is still loading; the entry imports the same
 * file, so it runs once.
 */
function runAheadOfEntry(entryName: string): Plugin {
  let base = '/';
  return {
    name: 'zephro-run-ahead-of-entry',
    apply: 'build',
    configResolved(config) {
      base = config.base;
    },
    transformIndexHtml: {
      order: 'post',
      handler(_html, { bundle }) {
        const chunk = Object.values(bundle ?? {}).find(
          (output) => output.type === 'chunk' && output.isEntry && output.name === entryName,
        );
        if (chunk?.type !== 'chunk') throw new Error(`the build has no entry chunk "${entryName}"`);
        // Carrying React or the store, or waiting for a chunk shared with the entry, it would
        // arrive no sooner than the entry itself.
        const interfaceCode = Object.keys(chunk.modules).filter((id) =>
          /\/node_modules\/(react|react-dom|zustand)\//.test(id),
        );
        if (chunk.imports.length > 0 || interfaceCode.length > 0)
          throw new Error(
            `"${entryName}" must stay apart from the interface; it holds or imports: ${[...interfaceCode, ...chunk.imports].join(', ')}`,
          );
        return [
          {
            tag: 'script',
            attrs: {
              type: 'module',
              async: true,
              crossorigin: true,
              src: `${base}${chunk.fileName}`,
            },
            injectTo: 'head-prepend',
          },
        ];
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), runAheadOfEntry(STARTUP_ENTRY)],
  define: {
    __ZEPHRO_DEPLOYMENT__: JSON.stringify(deploymentSettings()),
  },
  build: {
    // The desktop host's web view is Chromium 102.
    target: 'chrome102',
    // Chromium has module preloading of its own since version 66: no polyfill in the entry.
    modulePreload: { polyfill: false },
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rolldownOptions: {
      input: {
        index: fileURLToPath(new URL('index.html', import.meta.url)),
        [STARTUP_ENTRY]: fileURLToPath(new URL('app/root/storedSignIn.ts', import.meta.url)),
      },
    },
  },
  test: {
    environment: 'jsdom',
    // Typing through user-event is slow on a busy 2-core machine; the default 5 s is too tight.
    testTimeout: 15_000,
    globals: true,
    setupFiles: ['./test-setup.ts'],
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules', 'dist'],
  },
});
