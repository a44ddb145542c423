import { vi } from 'vitest';
import type { ServiceApi } from '../../core/service/serviceApi';
import { createAppStore } from '../store/composition';
import type { TextStorage } from '../../core/store/persistence/persistStorage';

/**
 * A service catalogue whose operations fail unless the test gives them. The members list's
 * unread reply is the fake's members reply as JSON, so tests give only that one.
 */
export function fakeApi(operations: Partial<ServiceApi> = {}): ServiceApi {
  const { getServerMembers } = operations;
  const withBody: Partial<ServiceApi> = getServerMembers
    ? {
        getServerMembersBody: async (serverId) =>
          new Blob([JSON.stringify(await getServerMembers(serverId))]),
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
