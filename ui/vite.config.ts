import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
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

export default defineConfig({
  plugins: [react()],
  define: {
    __ZEPHRO_DEPLOYMENT__: JSON.stringify(deploymentSettings()),
  },
  build: {
    // The desktop host's web view is Chromium 102.
    target: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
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
