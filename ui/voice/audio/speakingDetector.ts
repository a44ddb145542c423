/** The analyser's FFT size: 256 frequency bins are averaged. */
export const DETECTOR_FFT_SIZE = 512;
/** How often the level is measured. */
export const DETECTOR_INTERVAL_MS = 80;

/** Speaking is a mean level strictly above the threshold; equal is silence. */
export function isSpeakingLevel(meanLevel: number, threshold: number, muted: boolean): boolean {
  return !muted && meanLevel > threshold;
}

export interface SpeakingDetectorOptions {
  stream: MediaStream;
  /** `micVolume` in percent: scales only what is measured, never what is sent. */
  micVolume: number;
  threshold: number;
  isMuted(): boolean;
  onLevel(speaking: boolean): void;
  createContext?: () => AudioContext;
}

/**
 * Measures the captured level every 80 ms: stream → gain (micVolume) → analyser. The one
 * spectrum buffer is reused, so a tick allocates nothing.
 */
export class SpeakingDetector {
  private readonly context: AudioContext;
  private readonly timer: ReturnType<typeof setInterval>;

  constructor(options: SpeakingDetectorOptions) {
    this.context = (options.createContext ?? (() => new AudioContext()))();
    const source = this.context.createMediaStreamSource(options.stream);
    const gain = this.context.createGain();
    gain.gain.value = options.micVolume / 100;
    const analyser = this.context.createAnalyser();
    analyser.fftSize = DETECTOR_FFT_SIZE;
    source.connect(gain);
    gain.connect(analyser);
    const bins = new Uint8Array(analyser.frequencyBinCount);
    this.timer = setInterval(() => {
      analyser.getByteFrequencyData(bins);
      let sum = 0;
      for (let i = 0; i < bins.length; i += 1) sum += bins[i] ?? 0;
      options.onLevel(isSpeakingLevel(sum / bins.length, options.threshold, options.isMuted()));
    }, DETECTOR_INTERVAL_MS);
  }

  stop(): void {
    clearInterval(this.timer);
    void this.context.close().catch(() => undefined);
  }
}
