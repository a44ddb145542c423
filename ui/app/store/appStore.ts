import { serviceApi } from '../../core/service/serviceApi';
import { createAppStore } from './composition';
import { SAVE_INTERVAL_MS, browserLocalStorage } from '../../core/store/persistence/persistStorage';

/** The application's one store, saved in the browser's local storage. */
export const useAppStore = createAppStore({
  api: serviceApi,
  storage: browserLocalStorage(),
  saveIntervalMs: SAVE_INTERVAL_MS,
});
