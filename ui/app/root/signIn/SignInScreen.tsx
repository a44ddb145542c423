import { useId, useState, type ChangeEvent, type ComponentProps, type FormEvent } from 'react';
import { useUiText } from '../../../core/i18n/uiText';
import { useAppStoreApi } from '../../../core/store/storeContext';
import { Spinner } from '../../../core/widgets/Spinner';
import type { RootServices } from '../rootServices';
import { ProductMark } from './ProductMark';
import { SignInSwitches } from './SignInSwitches';
import {
  hasNickname,
  submitCredentials,
  type Credentials,
  type SignInMode,
} from './submitCredentials';
import './SignInScreen.css';

export const NICKNAME_MAX_LENGTH = 20;

const MODES: readonly SignInMode[] = ['login', 'register'];

/** Sign-in and registration. Typed values survive a change of mode and a failed attempt. */
export function SignInScreen({ services }: { services: Pick<RootServices, 'api' | 'token'> }) {
  const text = useUiText();
  const store = useAppStoreApi();
  const [mode, setMode] = useState<SignInMode>('login');
  const [credentials, setCredentials] = useState<Credentials>({
    nickname: '',
    email: '',
    password: '',
  });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const headingId = useId();

  const registering = mode === 'register';
  const canSubmit = !busy && (!registering || hasNickname(credentials));

  const edit = (field: keyof Credentials) => (event: ChangeEvent<HTMLInputElement>) =>
    setCredentials((typed) => ({ ...typed, [field]: event.target.value }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    setError('');
    setBusy(true);
    try {
      setError(await submitCredentials({ ...services, store, text }, mode, credentials));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="sign-in">
      <SignInSwitches />
      <section className="sign-in__panel" aria-labelledby={headingId}>
        <ProductMark />
        <h1 id={headingId} className="sign-in__title">
          Zephro
        </h1>
        <p className="sign-in__tagline">{text('tagline')}</p>

        <div className="sign-in__tabs" role="tablist">
          {MODES.map((candidate) => (
            <button
              key={candidate}
              type="button"
              role="tab"
              className="sign-in__tab"
              aria-selected={candidate === mode}
              onClick={() => {
                setMode(candidate);
                setError('');
              }}
            >
              {text(candidate)}
            </button>
          ))}
        </div>

        <form className="sign-in__form" onSubmit={submit} aria-label={text(mode)}>
          {registering && (
            <SignInField
              label={text('nickname')}
              name="nickname"
              autoComplete="nickname"
              maxLength={NICKNAME_MAX_LENGTH}
              placeholder={text('nicknamePlaceholder')}
              value={credentials.nickname}
              onChange={edit('nickname')}
            />
          )}
          <SignInField
            label={text('email')}
            type="email"
            name="email"
            autoComplete="email"
            placeholder={text('emailPlaceholder')}
            value={credentials.email}
            onChange={edit('email')}
          />
          <SignInField
            label={text('password')}
            type="password"
            name="password"
            autoComplete={registering ? 'new-password' : 'current-password'}
            placeholder="••••••••"
            value={credentials.password}
            onChange={edit('password')}
          />
          {error && (
            <p className="sign-in__error" role="alert">
              {error}
            </p>
          )}
          <button type="submit" className="sign-in__submit" disabled={!canSubmit} aria-busy={busy}>
            {busy ? <Spinner /> : text(registering ? 'createAccount' : 'signIn')}
          </button>
        </form>
      </section>
    </div>
  );
}

/** A labelled, required input of the form. */
function SignInField({ label, ...input }: { label: string } & ComponentProps<'input'>) {
  return (
    <label className="sign-in__field">
      <span className="sign-in__label">{label}</span>
      <input className="sign-in__input" required {...input} />
    </label>
  );
}
