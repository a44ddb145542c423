import type { PlaywrightTestConfig } from '@playwright/test';
import endToEnd from '../../e2e/playwright.config';

const browserProject = endToEnd.projects?.find((project) => project.name === 'browser');

// The benchmark runs as one Playwright test so that it shares the end-to-end harness (built
// interface, real service); it prints its figures instead of asserting them.
const config: PlaywrightTestConfig = {
  testDir: '.',
  testMatch: 'voice.bench.ts',
  workers: 1,
  timeout: 300_000,
  reporter: [['line']],
  outputDir: '../.results/voice',
  use: browserProject?.use ?? {},
};

export default config;
