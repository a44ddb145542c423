import { createStore, del, get, getMany, set, type UseStore } from 'idb-keyval';
import type { TokenVault } from './tokenVault';

const DATABASE = 'zephro';
const OBJECT_STORE = 'credentials';
const SEALED_TOKEN = 'zephro-token';
const SEALING_KEY = 'zephro-token-key';
const CIPHER = 'AES-GCM';

interface SealedToken {
  iv: Uint8Array<ArrayBuffer>;
  data: Uint8Array<ArrayBuffer>;
}

/**
 * The token in the browser's IndexedDB, encrypted under a non-extractable AES-GCM key kept
 * beside it: page scripts can use the key but never read it out, and the token is never
 * stored in clear text.
 */
export function createBrowserTokenVault(): TokenVault {
  let database: UseStore | undefined;
  const store = () => (database ??= createStore(DATABASE, OBJECT_STORE));

  return {
    async read() {
      const [key, sealed] = await getMany<unknown>([SEALING_KEY, SEALED_TOKEN], store());
      if (!isCryptoKey(key) || !isSealedToken(sealed)) return null;
      const plain = await subtleCrypto().decrypt({ name: CIPHER, iv: sealed.iv }, key, sealed.data);
      return new TextDecoder().decode(plain) || null;
    },
    async write(token) {
      if (!token) {
        await del(SEALED_TOKEN, store());
        return;
      }
      const key = await sealingKey(store());
      const iv = crypto.getRandomValues(new Uint8Array(12));
      const data = await subtleCrypto().encrypt(
        { name: CIPHER, iv },
        key,
        new TextEncoder().encode(token),
      );
      const sealed: SealedToken = { iv, data: new Uint8Array(data) };
      await set(SEALED_TOKEN, sealed, store());
    },
  };
}

async function sealingKey(store: UseStore): Promise<CryptoKey> {
  const existing: unknown = await get(SEALING_KEY, store);
  if (isCryptoKey(existing)) return existing;
  const key = await subtleCrypto().generateKey({ name: CIPHER, length: 256 }, false, [
    'encrypt',
    'decrypt',
  ]);
  await set(SEALING_KEY, key, store);
  return key;
}

/** Web Crypto exists only in secure contexts; without it nothing is stored at all. */
function subtleCrypto(): SubtleCrypto {
  if (!globalThis.crypto?.subtle) throw new Error('Web Crypto is unavailable in this context');
  return globalThis.crypto.subtle;
}

function isCryptoKey(value: unknown): value is CryptoKey {
  return (
    typeof value === 'object' &&
    value !== null &&
    (value as CryptoKey).type === 'secret' &&
    (value as CryptoKey).algorithm?.name === CIPHER
  );
}

function isSealedToken(value: unknown): value is SealedToken {
  return (
    typeof value === 'object' &&
    value !== null &&
    ArrayBuffer.isView((value as SealedToken).iv) &&
    ArrayBuffer.isView((value as SealedToken).data)
  );
}
