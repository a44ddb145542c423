/** Each remote participant's playback element is found by this id prefix plus the user id. */
export const PEER_AUDIO_ID_PREFIX = 'peer-audio-';

interface GainRoute {
  source: MediaStreamAudioSourceNode;
  gain: GainNode;
}

/** What one participant should sound like now. */
export interface PlaybackLevel {
  /** 0 to 1.5: above 1 amplifies. */
  volume: number;
  /** Deafened, or this participant muted locally. */
  muted: boolean;
}

/**
 * Remote audio, one element per participant. Up to full volume the element plays the stream
 * itself; an element's volume stops at 1, so a participant turned up beyond that is played
 * through a Web Audio gain stage instead, with the element muted (Chromium feeds a received
 * stream to Web Audio only while an element plays it).
 */
export class RemotePlayback {
  private context: AudioContext | null = null;
  private readonly streams = new Map<string, MediaStream>();
  private readonly routes = new Map<string, GainRoute>();

  constructor(
    private readonly levelOf: (userId: string) => PlaybackLevel,
    private readonly createContext: () => AudioContext = () => new AudioContext(),
  ) {}

  /** The participant's element, created hidden on first need. */
  element(userId: string): HTMLAudioElement {
    const id = PEER_AUDIO_ID_PREFIX + userId;
    const existing = document.getElementById(id);
    if (existing instanceof HTMLAudioElement) return existing;
    const element = document.createElement('audio');
    element.id = id;
    element.dataset.peerId = userId;
    element.autoplay = true;
    element.muted = true;
    element.hidden = true;
    document.body.append(element);
    return element;
  }

  /** Plays the participant's stream at its level, replacing what played before. */
  play(userId: string, stream: MediaStream): void {
    const element = this.element(userId);
    if (this.streams.get(userId) !== stream) {
      this.disconnect(userId);
      this.streams.set(userId, stream);
    }
    if (element.srcObject !== stream) element.srcObject = stream;
    this.apply(userId);
    void element.play?.()?.catch(() => undefined);
  }

  /** Applies the participant's current level to its playback. */
  apply(userId: string): void {
    const { volume, muted } = this.levelOf(userId);
    const element = document.getElementById(PEER_AUDIO_ID_PREFIX + userId);
    if (!(element instanceof HTMLAudioElement)) return;
    element.dataset.muted = String(muted);
    element.dataset.volume = String(volume);
    const amplified = volume > 1 && !muted;
    element.muted = muted || amplified;
    element.volume = Math.min(1, volume);
    const stream = this.streams.get(userId);
    if (amplified && stream) this.route(userId, stream).value = volume;
    else this.disconnect(userId);
  }

  applyAll(): void {
    for (const element of this.elements()) this.apply(element.dataset.peerId ?? '');
  }

  /** Stops and removes one participant's playback. */
  remove(userId: string): void {
    this.disconnect(userId);
    this.streams.delete(userId);
    document.getElementById(PEER_AUDIO_ID_PREFIX + userId)?.remove();
  }

  /** Removes every participant's playback element. */
  removeAll(): void {
    for (const element of this.elements()) this.remove(element.dataset.peerId ?? '');
  }

  /** Removes every element and lets the audio processing go. */
  close(): void {
    this.removeAll();
    void this.context?.close().catch(() => undefined);
    this.context = null;
  }

  private elements(): HTMLElement[] {
    return [...document.querySelectorAll<HTMLElement>('[data-peer-id]')];
  }

  private route(userId: string, stream: MediaStream): { value: number } {
    let route = this.routes.get(userId);
    if (!route) {
      const context = this.audioContext();
      const source = context.createMediaStreamSource(stream);
      const gain = context.createGain();
      source.connect(gain);
      gain.connect(context.destination);
      route = { source, gain };
      this.routes.set(userId, route);
    }
    return route.gain.gain;
  }

  private audioContext(): AudioContext {
    this.context ??= this.createContext();
    if (this.context.state === 'suspended') void this.context.resume().catch(() => undefined);
    return this.context;
  }

  private disconnect(userId: string): void {
    const route = this.routes.get(userId);
    if (!route) return;
    route.source.disconnect();
    route.gain.disconnect();
    this.routes.delete(userId);
  }
}
