import { vi } from 'vitest';
import type { Exchange } from '../../core/service/apiRequest';
import type { ServiceApi } from '../../core/service/serviceApi';
import { createAppStore } from '../store/composition';
import type { TextStorage } from '../../core/store/persistence/persistStorage';

/**
 * A service catalogue whose operations fail unless the test gives them. The members list read
 * through an exchange is the fake's members reply as JSON, so tests give only that one.
 */
export function fakeApi(operations: Partial<ServiceApi> = {}): ServiceApi {
  const { getServerMembers } = operations;
  // The members reply is handed to the caller's exchange as the reply of a data URL.
  const withBody: Partial<ServiceApi> = getServerMembers
    ? {
        getServerMembersVia: async <Read>(serverId: string, exchange: Exchange) => {
          const json = JSON.stringify(await getServerMembers(serverId));
          const url = `data:application/json,${encodeURIComponent(json)}`;
          const outcome = await exchange(url, {}, new AbortController().signal);
          if (!('value' in outcome)) throw new Error(`unexpected reply ${outcome.status}`);
          return outcome.value as Read;
        },
        ...operations,
      }
    : operations;
  return new Proxy(withBody as ServiceApi, {
    get: (target, name: string) =>
      target[name as keyof ServiceApi] ??
      (() => Promise.reject(new Error(`unexpected service call: ${name}`))),
  });
}

/** Local storage in memory; `setItem` records every write. */
export function memoryStorage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  return {
    items,
    getItem: (key: string) => items.get(key) ?? null,
    setItem: vi.fn((key: string, value: string) => void items.set(key, value)),
    removeItem: (key: string) => void items.delete(key),
  } satisfies TextStorage & { items: Map<string, string> };
}

export function createTestStore(
  options: { api?: Partial<ServiceApi>; storage?: TextStorage } = {},
) {
  return createAppStore({ api: fakeApi(options.api), storage: options.storage });
}
