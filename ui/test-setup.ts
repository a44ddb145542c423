import '@testing-library/jest-dom/vitest';

// jsdom has no idle callbacks; idle work runs on the next turn of the event loop instead.
globalThis.requestIdleCallback ??= (callback) =>
  window.setTimeout(() => callback({ didTimeout: false, timeRemaining: () => 0 }), 0);
globalThis.cancelIdleCallback ??= (handle) => window.clearTimeout(handle);
