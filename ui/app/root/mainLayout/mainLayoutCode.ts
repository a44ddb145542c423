export type MainLayoutModule = typeof import('./MainLayout');

/** How long a failed fetch of the layout's code waits before the next try. */
const RETRY_MS = 2000;

let loading: Promise<MainLayoutModule> | null = null;
let loaded: MainLayoutModule | null = null;

/**
 * Starts fetching the signed-in window's code, once; later calls share that fetch. The
 * sign-in screen is drawn without it, so a start without a stored sign-in stays light. Free
 * of React, so that the start-up module can call it before the interface has loaded.
 */
export function preloadMainLayout(): Promise<MainLayoutModule> {
  loading ??= importUntilLoaded().then((module) => (loaded = module));
  return loading;
}

/** The layout's code once it has arrived, else null. */
export function loadedMainLayout(): MainLayoutModule | null {
  return loaded;
}

async function importUntilLoaded(): Promise<MainLayoutModule> {
  for (;;) {
    try {
      return await import('./MainLayout');
    } catch (error) {
      console.error('the main layout could not be loaded, trying again:', error);
      await new Promise((resolve) => setTimeout(resolve, RETRY_MS));
    }
  }
}
