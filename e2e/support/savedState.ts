import type { Page } from '@playwright/test';

/** The texts of the messages the page's store has saved in local storage, oldest first. */
export function savedMessageTexts(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const saved = JSON.parse(localStorage.getItem('zephro-v3') ?? '{}') as {
      state?: { messagesByRoom?: Record<string, { text: string; timestamp: number }[]> };
    };
    const messages = Object.values(saved.state?.messagesByRoom ?? {}).flat();
    return messages.sort((a, b) => a.timestamp - b.timestamp).map((m) => m.text);
  });
}
