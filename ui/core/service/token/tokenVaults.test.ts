import 'fake-indexeddb/auto';
import { installFakeHost, removeFakeHost } from '../../testing/fakeHost';
import { createBrowserTokenVault } from './browserTokenVault';
import { hostTokenVault } from './hostTokenVault';

describe('the browser vault', () => {
  afterEach(async () => {
    await createBrowserTokenVault().write(null);
    vi.unstubAllGlobals();
  });

  it('keeps the token encrypted under a key that cannot be read out', async () => {
    await createBrowserTokenVault().write('secret-token-value');

    const saved = await readDatabase();
    const key = saved.get('zephro-token-key') as CryptoKey;
    expect(key.extractable).toBe(false);
    expect(key.algorithm.name).toBe('AES-GCM');
    const sealed = saved.get('zephro-token') as { data: Uint8Array };
    expect(new TextDecoder().decode(sealed.data)).not.toContain('secret-token-value');

    // a new vault (a new page load) reads it back through the same key
    await expect(createBrowserTokenVault().read()).resolves.toBe('secret-token-value');
  });

  it('replaces and removes the token', async () => {
    const vault = createBrowserTokenVault();
    await vault.write('first');
    await vault.write('second');
    await expect(vault.read()).resolves.toBe('second');

    await vault.write(null);
    await expect(vault.read()).resolves.toBeNull();
  });

  it('refuses to store anything without Web Crypto', async () => {
    vi.stubGlobal('crypto', { getRandomValues: crypto.getRandomValues.bind(crypto) });

    await expect(createBrowserTokenVault().write('tok')).rejects.toThrow('Web Crypto');
  });
});

describe('the host vault', () => {
  afterEach(removeFakeHost);

  it.each([
    ['a token', 'tok-1', 'tok-1'],
    ['no token', null, null],
    ['an empty token', '', null],
    ['something else', 42, null],
  ])('reads %s', async (_case, answer, expected) => {
    const host = installFakeHost(() => Promise.resolve(answer));

    await expect(hostTokenVault.read()).resolves.toBe(expected);
    expect(host.invoke).toHaveBeenCalledWith('get_sign_in_token');
  });

  it.each([
    ['stores', 'tok-1', 'tok-1'],
    ['removes with an empty text', null, ''],
  ])('%s', async (_case, token, sent) => {
    const host = installFakeHost();

    await hostTokenVault.write(token);

    expect(host.invoke).toHaveBeenCalledWith('set_sign_in_token', { token: sent });
  });

  it('passes a refusal on to the keeper', async () => {
    installFakeHost(() => Promise.reject(new Error('keychain locked')));

    await expect(hostTokenVault.write('tok')).rejects.toThrow('keychain locked');
  });
});

/** Everything the vault keeps, read straight from IndexedDB. */
function readDatabase(): Promise<Map<string, unknown>> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('zephro');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const store = open.result.transaction('credentials').objectStore('credentials');
      const keys = store.getAllKeys();
      const values = store.getAll();
      values.onsuccess = () => {
        resolve(new Map(keys.result.map((key, i) => [String(key), values.result[i]])));
        open.result.close();
      };
    };
  });
}
