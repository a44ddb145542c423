import { importUntilLoaded } from '../../../core/importUntilLoaded';

type MainLayoutModule = typeof import('./MainLayout');

let loading: Promise<MainLayoutModule> | null = null;
let loaded: MainLayoutModule | null = null;

/**
 * Starts fetching the signed-in window's code, once; later calls share that fetch. The
 * sign-in screen is drawn without it, so a start without a stored sign-in stays light. Free
 * of React, so that the start-up module can call it before the interface has loaded.
 */
export function preloadMainLayout(): Promise<MainLayoutModule> {
  loading ??= importUntilLoaded(() => import('./MainLayout'), 'the main layout').then(
    (module) => (loaded = module),
  );
  return loading;
}

/** The layout's code once it has arrived, else null. */
export function loadedMainLayout(): MainLayoutModule | null {
  return loaded;
}
