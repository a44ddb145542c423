import { LANGUAGES } from '../../../core/i18n/catalogue';
import { useUiText } from '../../../core/i18n/uiText';
import { useAppState } from '../../../core/store/storeContext';

/** The language and theme switches in the sign-in screen's top right corner. */
export function SignInSwitches() {
  const text = useUiText();
  const language = useAppState((state) => state.language);
  const theme = useAppState((state) => state.theme);
  const setLanguage = useAppState((state) => state.setLanguage);
  const setTheme = useAppState((state) => state.setTheme);

  return (
    <div className="sign-in__switches">
      <div className="sign-in__languages" role="group" aria-label={text('language')}>
        {LANGUAGES.map(({ code, label }) => (
          <button
            key={code}
            type="button"
            className="sign-in__switch"
            title={label}
            aria-pressed={code === language}
            onClick={() => setLanguage(code)}
          >
            {code.toUpperCase()}
          </button>
        ))}
      </div>
      <button
        type="button"
        className="sign-in__switch sign-in__switch--icon"
        title={text('theme')}
        aria-label={text('theme')}
        onClick={() => setTheme(theme === 'dark' ? 'light' : 'dark')}
      >
        {theme === 'dark' ? <SunIcon /> : <MoonIcon />}
      </button>
    </div>
  );
}

function SunIcon() {
  return (
    <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true" className="sign-in__icon">
      <circle cx="12" cy="12" r="4.5" />
      <path d="M12 2v2.5M12 19.5V22M2 12h2.5M19.5 12H22M4.9 4.9l1.8 1.8M17.3 17.3l1.8 1.8M4.9 19.1l1.8-1.8M17.3 6.7l1.8-1.8" />
    </svg>
  );
}

function MoonIcon() {
  return (
    <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true" className="sign-in__icon">
      <path d="M20 14.5A8.5 8.5 0 0 1 9.5 4a8.5 8.5 0 1 0 10.5 10.5z" />
    </svg>
  );
}
