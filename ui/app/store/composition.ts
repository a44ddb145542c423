import { createCoreStore, type AppStoreOptions } from './coreStore';
import { FEATURE_SLICES, markFeatureSlices } from './featureSlices';

/** Creates the whole store at once, every action included, with its saved subset loaded. */
export function createAppStore(options: AppStoreOptions) {
  const store = createCoreStore(options, FEATURE_SLICES);
  markFeatureSlices(store);
  return store;
}
