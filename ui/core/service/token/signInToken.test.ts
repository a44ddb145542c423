import { installFakeHost, removeFakeHost } from '../../testing/fakeHost';
import { getToken, onTokenNotSaved, setToken } from '../token';

afterEach(() => {
  removeFakeHost();
  vi.restoreAllMocks();
});

describe('the sign-in token inside the host', () => {
  it('is current before a credential store that has not answered yet', async () => {
    let answer: (value: null) => void = () => undefined;
    const host = installFakeHost(() => new Promise((resolve) => (answer = resolve)));

    await setToken('tok-fresh');

    expect(getToken()).toBe('tok-fresh');
    await vi.waitFor(() =>
      expect(host.invoke).toHaveBeenCalledWith('set_sign_in_token', { token: 'tok-fresh' }),
    );
    answer(null);
  });

  it('tells the listeners once when the host could not keep it, and keeps the session', async () => {
    installFakeHost(() => Promise.reject(new Error('set_sign_in_token: could not be saved')));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const notSaved = vi.fn();
    const stopListening = onTokenNotSaved(notSaved);

    await setToken('tok-lost');
    await vi.waitFor(() => expect(notSaved).toHaveBeenCalledOnce());

    expect(getToken()).toBe('tok-lost');
    stopListening();
  });
});
