import type { StoreApi } from 'zustand';
import { callHost } from '../core/host/bridge';
import type { AppStore, SliceCreator } from '../core/store/slice';
import { changes } from '../core/store/stateChanges';

export type CloseBehavior = 'tray' | 'exit';

export interface CloseBehaviorState {
  /** What closing the window does: hide it in the tray or end the program. */
  closeBehavior: CloseBehavior;
}

export function initialCloseBehaviorState(): CloseBehaviorState {
  return { closeBehavior: 'tray' };
}

export interface CloseBehaviorActions {
  /** Stores what closing the window does and tells the host, when there is one. */
  setCloseBehavior(value: CloseBehavior): void;
}

declare module '../core/store/slice' {
  interface AppStore extends CloseBehaviorState, CloseBehaviorActions {}
}

export const createCloseBehaviorSlice: SliceCreator<CloseBehaviorActions> = (set) => ({
  setCloseBehavior(value) {
    set((state) => changes(state, { closeBehavior: value }));
    void callHost('set_close_behavior', { behavior: value });
  },
});

/** Hands the stored preference to the host, once at start, so both agree from the outset. */
export async function pushCloseBehaviorToHost(store: StoreApi<AppStore>): Promise<void> {
  await callHost('set_close_behavior', { behavior: store.getState().closeBehavior });
}
