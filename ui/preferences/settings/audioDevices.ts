/** One audio device as a list offers it. */
export interface AudioDeviceEntry {
  deviceId: string;
  label: string;
}

export interface AudioDeviceLists {
  inputs: AudioDeviceEntry[];
  outputs: AudioDeviceEntry[];
}

export const NO_AUDIO_DEVICES: AudioDeviceLists = { inputs: [], outputs: [] };

const UNNAMED_PREFIX: Record<'audioinput' | 'audiooutput', string> = {
  audioinput: 'Микрофон',
  audiooutput: 'Динамики',
};

/** A device's name, or for a device without one its kind and the start of its id. */
export function audioDeviceLabel(device: Pick<MediaDeviceInfo, 'deviceId' | 'kind' | 'label'>) {
  if (device.label) return device.label;
  const prefix =
    device.kind === 'audiooutput' ? UNNAMED_PREFIX.audiooutput : UNNAMED_PREFIX.audioinput;
  return `${prefix} (${device.deviceId.slice(0, 8)})`;
}

/**
 * The audio inputs and outputs, with their names: the platform reveals names only once the
 * microphone may be used, so access is asked for first and the stream it gives is stopped at
 * once. Refused access, or no media devices at all, gives empty lists.
 */
export async function listAudioDevices(
  media: MediaDevices | undefined = navigator.mediaDevices,
): Promise<AudioDeviceLists> {
  if (!media) return NO_AUDIO_DEVICES;
  try {
    const stream = await media.getUserMedia({ audio: true });
    stream.getTracks().forEach((track) => track.stop());
    const devices = await media.enumerateDevices();
    const entries = (kind: MediaDeviceKind) =>
      devices
        .filter((device) => device.kind === kind && device.deviceId !== '')
        .map((device) => ({ deviceId: device.deviceId, label: audioDeviceLabel(device) }));
    return { inputs: entries('audioinput'), outputs: entries('audiooutput') };
  } catch (error) {
    console.warn('audio devices unavailable:', error instanceof Error ? error.message : error);
    return NO_AUDIO_DEVICES;
  }
}
