import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/react';

// jsdom has no idle callbacks; idle work runs on the next turn of the event loop instead.
globalThis.requestIdleCallback ??= (callback) =>
  window.setTimeout(() => callback({ didTimeout: false, timeRemaining: () => 0 }), 0);
globalThis.cancelIdleCallback ??= (handle) => window.clearTimeout(handle);

// Screens whose code loads lazily (the main layout) can take seconds to arrive on a busy
// 2-core machine; the default one-second wait of the find queries fails there.
configure({ asyncUtilTimeout: 5_000 });

// jsdom has no Web Animations: an animation is started and cancelled, and shows nothing.
if (typeof Element !== 'undefined') {
  Element.prototype.animate ??= function animate() {
    return { cancel: () => undefined } as Animation;
  };
}
