import { vi } from 'vitest';
import type { HostChannel } from '../host/hostCatalogue';

export interface FakeHost {
  invoke: ReturnType<typeof vi.fn<HostChannel['invoke']>>;
  listen: ReturnType<typeof vi.fn<HostChannel['listen']>>;
  /** Sends an event to the page's listeners of that name. */
  emit(event: string, payload: unknown): void;
}

/** Installs a fake `window.__ZEPHRO_HOST__`; `answer` decides every command's result. */
export function installFakeHost(
  answer: (command: string, args?: object) => Promise<unknown> = () => Promise.resolve(null),
): FakeHost {
  const handlers = new Map<string, ((payload: unknown) => void)[]>();
  const host: FakeHost = {
    invoke: vi.fn<HostChannel['invoke']>(answer),
    listen: vi.fn<HostChannel['listen']>((event, handler) => {
      handlers.set(event, [...(handlers.get(event) ?? []), handler]);
      return () => undefined;
    }),
    emit: (event, payload) => handlers.get(event)?.forEach((handler) => handler(payload)),
  };
  window.__ZEPHRO_HOST__ = { invoke: host.invoke, listen: host.listen };
  return host;
}

export function removeFakeHost(): void {
  delete window.__ZEPHRO_HOST__;
}
