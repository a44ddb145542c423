import { useAppState } from '../../core/store/storeContext';
import './ToastStack.css';

/** The store's toasts, bottom right, newest last; a click dismisses one. */
export function ToastStack() {
  const toasts = useAppState((state) => state.toasts);
  const dismissToast = useAppState((state) => state.dismissToast);

  return (
    <ol className="toast-stack" aria-live="polite">
      {toasts.map((toast) => (
        <li key={toast.id}>
          <button
            type="button"
            className={`toast toast--${toast.type}`}
            onClick={() => dismissToast(toast.id)}
          >
            {toast.text}
          </button>
        </li>
      ))}
    </ol>
  );
}
