import type { ToastType } from '../records';
import type { SliceCreator } from '../slice';

export interface ToastRequest {
  text: string;
  /** "info" when not given. */
  type?: ToastType;
}

export interface ToastActions {
  /** The one way to tell the user about a result; shown for five seconds. */
  pushToast(toast: ToastRequest): void;
  dismissToast(id: number): void;
}

declare module '../slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends ToastActions {}
}

export const MAX_TOASTS = 4;
export const TOAST_LIFETIME_MS = 5000;

export const createToastsSlice: SliceCreator<ToastActions> = (set, get) => ({
  pushToast({ text, type = 'info' }) {
    const toast = { id: Date.now() + Math.random(), text, type };
    set((state) => ({ toasts: [...state.toasts.slice(1 - MAX_TOASTS), toast] }));
    setTimeout(() => get().dismissToast(toast.id), TOAST_LIFETIME_MS);
  },

  dismissToast: (id) =>
    set((state) =>
      state.toasts.some((toast) => toast.id === id)
        ? { toasts: state.toasts.filter((toast) => toast.id !== id) }
        : state,
    ),
});
