import { useCallback } from 'react';
import { useAppState } from '../store/storeContext';
import type { Language } from '../store/records';
import { TEXT_CATALOGUE, type UiTextKey } from './catalogue';

type Catalogue = Record<Language, Partial<Record<string, string>>>;

/**
 * The text of a key in a language: that language's entry, else the Russian one, else the key
 * itself, so a missing text never leaves a blank in the interface.
 */
export function lookupText(catalogue: Catalogue, language: Language, key: string): string {
  return catalogue[language][key] ?? catalogue.ru[key] ?? key;
}

export function uiText(language: Language, key: UiTextKey): string {
  return lookupText(TEXT_CATALOGUE, language, key);
}

/** The catalogue lookup in the current language; the view redraws when the language changes. */
export function useUiText(): (key: UiTextKey) => string {
  const language = useAppState((state) => state.language);
  return useCallback((key) => uiText(language, key), [language]);
}
