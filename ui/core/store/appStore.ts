import { serviceApi } from '../service/serviceApi';
import { createAppStore } from './composition';
import { browserLocalStorage } from './persistence/persistStorage';

/** The application's one store, saved in the browser's local storage. */
export const useAppStore = createAppStore({ api: serviceApi, storage: browserLocalStorage() });
