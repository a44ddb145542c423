import type { StoreApi } from 'zustand';
import { importUntilLoaded } from '../../../core/importUntilLoaded';
import type { AppStore } from '../../../core/store/slice';

type SignedInWindow = typeof import('./signedInWindow');

let loading: Promise<SignedInWindow> | null = null;
let loaded: SignedInWindow | null = null;

/**
 * Starts fetching the signed-in window's code, once; later calls share that fetch. The
 * sign-in screen is drawn without it, so a start without a stored sign-in stays light. Free
 * of React and of the store, so that the start-up module can call it before the interface has
 * loaded.
 */
export function preloadMainLayout(): Promise<SignedInWindow> {
  loading ??= importUntilLoaded(() => import('./signedInWindow'), 'the main layout').then(
    (module) => (loaded = module),
  );
  return loading;
}

/** The signed-in window's code once it has arrived and given the store its actions. */
export async function loadMainLayout(store: StoreApi<AppStore>): Promise<SignedInWindow> {
  const module = await preloadMainLayout();
  module.addFeatureSlices(store);
  return module;
}

/** The signed-in window's code if it is ready for the store (see loadMainLayout), else null. */
export function readyMainLayout(store: StoreApi<AppStore>): SignedInWindow | null {
  return loaded?.hasFeatureSlices(store) ? loaded : null;
}
