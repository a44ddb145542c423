import { useEffect, useState } from 'react';
import { callHost } from '../../core/host/bridge';
import { NO_AUDIO_DEVICES, listAudioDevices, type AudioDeviceLists } from './audioDevices';

/**
 * What the dialog asks for once each time it opens: the audio devices (empty until listed,
 * and when access is refused) and the application's version (null outside the host).
 */
export function useSettingsOpening(): { devices: AudioDeviceLists; version: string | null } {
  const [devices, setDevices] = useState(NO_AUDIO_DEVICES);
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let open = true;
    void listAudioDevices().then((lists) => open && setDevices(lists));
    void callHost('get_app_version').then((value) => open && setVersion(value || null));
    return () => {
      open = false;
    };
  }, []);
  return { devices, version };
}
