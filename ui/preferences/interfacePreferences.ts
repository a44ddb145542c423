import type { Language, Theme } from '../core/store/records';
import type { SliceCreator } from '../core/store/slice';
import { changes } from '../core/store/stateChanges';

export interface InterfacePreferencesActions {
  /** The language of the text catalogue. */
  setLanguage(language: Language): void;
  /** The colour theme; the application root applies it to the whole window. */
  setTheme(theme: Theme): void;
}

declare module '../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends InterfacePreferencesActions {}
}

export const createInterfacePreferencesSlice: SliceCreator<InterfacePreferencesActions> = (
  set,
) => ({
  setLanguage: (language) => set((state) => changes(state, { language })),
  setTheme: (theme) => set((state) => changes(state, { theme })),
});
