import { lazy, type ComponentType } from 'react';
import { importUntilLoaded } from '../importUntilLoaded';

/**
 * A component whose code is fetched when it is first drawn (inside a Suspense boundary), and
 * fetched again after a failed try, so it still arrives once the network is back.
 */
export function lazyComponent<Props extends object>(
  what: string,
  load: () => Promise<ComponentType<Props>>,
) {
  return lazy(() => importUntilLoaded(load, what).then((component) => ({ default: component })));
}
