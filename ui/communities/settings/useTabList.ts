import { useEffect, useState, type Dispatch, type SetStateAction } from 'react';

/**
 * A settings tab's own list, loaded when the tab opens: null while loading, empty after a
 * failed load (the load has told the user why). The loaded count goes to `onCount`.
 */
export function useTabList<T>(
  load: () => Promise<T[] | null>,
  onCount?: (count: number) => void,
): [T[] | null, Dispatch<SetStateAction<T[] | null>>] {
  const [list, setList] = useState<T[] | null>(null);
  useEffect(() => {
    let live = true;
    void load().then((loaded) => {
      if (!live) return;
      setList(loaded ?? []);
      if (loaded) onCount?.(loaded.length);
    });
    return () => {
      live = false;
    };
  }, [load, onCount]);
  return [list, setList];
}
