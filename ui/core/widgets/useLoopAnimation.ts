import { useEffect, useRef, type RefObject } from 'react';

/** One turn of a looping animation: its frames and how long one turn takes. */
export interface LoopAnimation {
  keyframes: Keyframe[];
  durationMs: number;
  easing?: string;
}

/**
 * Repeats the animation on the element for as long as it is mounted, through the Web
 * Animations API. A CSS animation that loops forever wakes the page's main thread at every
 * turn to restyle and dispatch `animationiteration` (React listens for it on its root); a
 * scripted one fires no such events, so an animation of `transform` and `opacity` runs
 * wholly on the compositor.
 */
export function useLoopAnimation<T extends Element>(animation: LoopAnimation): RefObject<T | null> {
  const ref = useRef<T>(null);
  useEffect(() => {
    const running = ref.current?.animate(animation.keyframes, {
      duration: animation.durationMs,
      easing: animation.easing ?? 'linear',
      iterations: Infinity,
    });
    return () => running?.cancel();
  }, [animation]);
  return ref;
}
