import { useLoopAnimation, type LoopAnimation } from '../../core/widgets/useLoopAnimation';

const DOT_PULSE: LoopAnimation = {
  keyframes: [{ opacity: 1 }, { opacity: 0.4 }, { opacity: 1 }],
  durationMs: 1600,
  easing: 'ease-in-out',
};

const SPEAKING_PULSE: LoopAnimation = {
  keyframes: [
    { opacity: 1, transform: 'scale(1)' },
    { opacity: 0, transform: 'scale(1.15)' },
  ],
  durationMs: 500,
  easing: 'ease-out',
};

/** The green dot that says a call is up, slowly fading in and out. */
export function PulsingDot() {
  const ref = useLoopAnimation<HTMLSpanElement>(DOT_PULSE);
  return <span ref={ref} className="voice-dot voice-dot--pulsing" aria-hidden="true" />;
}

/** A ring that grows out of the speaking user's tile and fades, twice a second. */
export function SpeakingPulse() {
  const ref = useLoopAnimation<HTMLSpanElement>(SPEAKING_PULSE);
  return <span ref={ref} className="voice-tile__pulse" aria-hidden="true" />;
}
