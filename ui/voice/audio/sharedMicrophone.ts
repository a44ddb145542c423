import type { AudioSettings } from '../../core/store/records';

/** Asks the platform for a capture stream; tests hand in a fake. */
export type GetUserMedia = (constraints: MediaStreamConstraints) => Promise<MediaStream>;

const platformGetUserMedia: GetUserMedia = (constraints) =>
  navigator.mediaDevices.getUserMedia(constraints);

/** The capture request the audio settings ask for; the chosen device is preferred, not required. */
export function captureConstraints(settings: AudioSettings): MediaStreamConstraints {
  const audio: MediaTrackConstraints = {
    echoCancellation: settings.echoCancellation,
    noiseSuppression: settings.noiseSuppression,
    autoGainControl: settings.autoGainControl,
  };
  if (settings.inputDeviceId) audio.deviceId = { ideal: settings.inputDeviceId };
  return { audio, video: false };
}

/**
 * The one microphone stream of the signed-in application. It opens on first need (one
 * acquisition at a time; callers meanwhile share it) and stays open across calls until
 * {@link release}, so a call never waits for the device twice.
 */
export class SharedMicrophone {
  private stream: MediaStream | null = null;
  private pending: Promise<MediaStream> | null = null;

  constructor(private readonly getUserMedia: GetUserMedia = platformGetUserMedia) {}

  acquire(settings: AudioSettings): Promise<MediaStream> {
    if (this.stream) return Promise.resolve(this.stream);
    if (this.pending) return this.pending;
    const acquisition = this.open(settings).then(
      (stream) => {
        if (this.pending !== acquisition) {
          // Released while the device was opening: nobody may keep this capture.
          stopTracks(stream);
          throw new Error('microphone released');
        }
        this.pending = null;
        this.stream = stream;
        return stream;
      },
      (error: unknown) => {
        if (this.pending === acquisition) this.pending = null;
        throw error;
      },
    );
    this.pending = acquisition;
    return acquisition;
  }

  /** Stops the capture and forgets it, and any acquisition still on its way. */
  release(): void {
    if (this.stream) stopTracks(this.stream);
    this.stream = null;
    this.pending = null;
  }

  private async open(settings: AudioSettings): Promise<MediaStream> {
    try {
      return await this.getUserMedia(captureConstraints(settings));
    } catch {
      // The asked-for processing or device may be what failed: any microphone will do.
      return this.getUserMedia({ audio: true });
    }
  }
}

function stopTracks(stream: MediaStream) {
  for (const track of stream.getTracks()) track.stop();
}

export const sharedMicrophone = new SharedMicrophone();
