import { useCallback, useRef, useState } from 'react';

/** One busy flag for every action of a dialog: while one runs, the others are refused. */
export interface DialogBusy {
  busy: boolean;
  /** Runs the action unless another one is running; resolves to its result, or undefined. */
  run<T>(action: () => Promise<T>): Promise<T | undefined>;
}

export function useDialogBusy(): DialogBusy {
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const run = useCallback(async <T>(action: () => Promise<T>) => {
    if (running.current) return undefined;
    running.current = true;
    setBusy(true);
    try {
      return await action();
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, []);
  return { busy, run };
}
