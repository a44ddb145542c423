import { defineConfig } from '@playwright/test';

// Every browser test talks to a real zephro-service on the interface's built-in primary
// origin (127.0.0.1:3001), so test files run one at a time, each with a fresh database.
export default defineConfig({
  testDir: '.',
  workers: 1,
  fullyParallel: false,
  timeout: 60_000,
  reporter: [['list']],
  outputDir: 'test-results',
  projects: [
    {
      name: 'browser',
      testMatch: 'browser/**/*.spec.ts',
      use: {
        launchOptions: {
          executablePath: '/usr/bin/chromium',
          args: [
            '--no-sandbox',
            '--disable-gpu',
            '--disable-quic',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            // This Chromium loads its address bar's suggestion pages (web pages of its own) for
            // new windows, even headless; in a renderer of their own they kept a core busy while
            // many of the tests' pages started.
            '--disable-features=WebUIOmniboxPopup,WebUIOmniboxFullPopup,WebUIOmniboxAimPopup',
            '--use-fake-device-for-media-stream',
            '--use-fake-ui-for-media-stream',
            '--allow-loopback-in-peer-connection',
          ],
        },
      },
    },
    { name: 'host', testMatch: 'host/**/*.spec.ts' },
    // The service on its own, checked with the tools of the systems it speaks to.
    { name: 'service', testMatch: 'service/**/*.spec.ts' },
  ],
});
