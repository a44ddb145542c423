import { useId } from 'react';
import type { AudioSettings } from '../../core/store/records';
import { useAppState } from '../../core/store/storeContext';
import type { AudioDeviceEntry, AudioDeviceLists } from './audioDevices';
import { SwitchRow } from './Switch';

const SYSTEM_DEFAULT = 'Системный по умолчанию';

/** Devices, voice processing and levels; every change is stored at once. */
export function SoundTab({ devices }: { devices: AudioDeviceLists }) {
  const settings = useAppState((state) => state.audioSettings);
  const setAudioSettings = useAppState((state) => state.setAudioSettings);
  const change = (partial: Partial<AudioSettings>) => setAudioSettings(partial);

  return (
    <>
      <section className="settings-section">
        <h3 className="settings-section__title">Устройства</h3>
        <DeviceChoice
          label="Микрофон (вход)"
          devices={devices.inputs}
          value={settings.inputDeviceId}
          onChange={(inputDeviceId) => change({ inputDeviceId })}
        />
        <DeviceChoice
          label="Динамики / наушники (выход)"
          devices={devices.outputs}
          value={settings.outputDeviceId}
          onChange={(outputDeviceId) => change({ outputDeviceId })}
        />
      </section>

      <section className="settings-section">
        <h3 className="settings-section__title">Обработка голоса</h3>
        <p className="settings-section__note">Применяется при следующем входе в канал</p>
        <SwitchRow
          title="Шумодав"
          description="Фильтрует фоновые шумы (клавиатура, вентилятор, улица)"
          checked={settings.noiseSuppression}
          onChange={(noiseSuppression) => change({ noiseSuppression })}
        />
        <SwitchRow
          title="Эхоподавление"
          description="Убирает эхо от динамиков попадающее обратно в микрофон"
          checked={settings.echoCancellation}
          onChange={(echoCancellation) => change({ echoCancellation })}
        />
        <SwitchRow
          title="Автоусиление"
          description="Автоматически регулирует громкость микрофона"
          checked={settings.autoGainControl}
          onChange={(autoGainControl) => change({ autoGainControl })}
        />
      </section>

      <section className="settings-section">
        <h3 className="settings-section__title">Уровни</h3>
        <LevelSlider
          label="Громкость микрофона"
          min={0}
          max={200}
          value={settings.micVolume}
          shown={`${settings.micVolume}%`}
          scale={['Тихо', 'Норма', 'Громко']}
          onChange={(micVolume) => change({ micVolume })}
        />
        <LevelSlider
          label="Порог активации голоса"
          min={1}
          max={60}
          value={settings.voiceThreshold}
          shown={String(settings.voiceThreshold)}
          scale={['Всегда', 'Нормально', 'Только громко']}
          onChange={(voiceThreshold) => change({ voiceThreshold })}
        />
      </section>
    </>
  );
}

/** A device list whose first entry, the system's default, stands for no choice (null). */
function DeviceChoice({
  label,
  devices,
  value,
  onChange,
}: {
  label: string;
  devices: AudioDeviceEntry[];
  value: string | null;
  onChange(deviceId: string | null): void;
}) {
  const id = useId();
  return (
    <div className="settings-field">
      <label className="settings-field__label" htmlFor={id}>
        {label}
      </label>
      <select
        id={id}
        className="settings-select"
        value={value ?? ''}
        onChange={(event) => onChange(event.target.value || null)}
      >
        <option value="">{SYSTEM_DEFAULT}</option>
        {devices.map((device) => (
          <option key={device.deviceId} value={device.deviceId}>
            {device.label}
          </option>
        ))}
      </select>
    </div>
  );
}

function LevelSlider({
  label,
  min,
  max,
  value,
  shown,
  scale,
  onChange,
}: {
  label: string;
  min: number;
  max: number;
  value: number;
  shown: string;
  scale: readonly [string, string, string];
  onChange(value: number): void;
}) {
  const id = useId();
  return (
    <div className="settings-field">
      <div className="settings-field__head">
        <label className="settings-field__label" htmlFor={id}>
          {label}
        </label>
        <output className="settings-field__value" htmlFor={id}>
          {shown}
        </output>
      </div>
      <input
        id={id}
        type="range"
        className="settings-slider"
        min={min}
        max={max}
        step={1}
        value={value}
        onChange={(event) => onChange(Number(event.target.value))}
      />
      <div className="settings-slider__scale" aria-hidden="true">
        {scale.map((mark) => (
          <span key={mark}>{mark}</span>
        ))}
      </div>
    </div>
  );
}
