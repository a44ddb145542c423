import { serviceApi } from '../../core/service/serviceApi';
import { createCoreStore } from './coreStore';
import { SAVE_INTERVAL_MS, browserLocalStorage } from '../../core/store/persistence/persistStorage';

/**
 * The application's one store, saved in the browser's local storage. The features' actions
 * join it with the signed-in window's code (addFeatureSlices).
 */
export const useAppStore = createCoreStore({
  api: serviceApi,
  storage: browserLocalStorage(),
  saveIntervalMs: SAVE_INTERVAL_MS,
});
