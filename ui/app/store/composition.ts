import { createCoreStore, type AppStoreOptions } from './coreStore';
import { FEATURE_SLICES } from './featureSlices';

/** Creates the whole store at once, every action included, with its saved subset loaded. */
export function createAppStore(options: AppStoreOptions) {
  return createCoreStore(options, FEATURE_SLICES);
}
