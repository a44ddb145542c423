// @vitest-environment node
import { createTestStore } from '../../app/testing/testStore';
import { initialAppState } from '../../core/store/state';
import { fakeAudioContext, fakeStream, FakeTrack } from '../testing/fakeMedia';
import { SharedMicrophone } from './sharedMicrophone';
import { DETECTOR_INTERVAL_MS, isSpeakingLevel, SpeakingDetector } from './speakingDetector';

const settings = { ...initialAppState().audioSettings, inputDeviceId: 'usb-mic' };

describe('SharedMicrophone', () => {
  it('opens one capture for every caller, preferring but not requiring the chosen device', async () => {
    const stream = fakeStream();
    const getUserMedia = vi.fn(() => Promise.resolve(stream));
    const microphone = new SharedMicrophone(getUserMedia);

    const [first, second] = await Promise.all([
      microphone.acquire(settings),
      microphone.acquire(settings),
    ]);
    expect(await microphone.acquire(settings)).toBe(stream);
    expect([first, second]).toEqual([stream, stream]);
    expect(getUserMedia).toHaveBeenCalledTimes(1);
    expect(getUserMedia).toHaveBeenCalledWith({
      audio: {
        echoCancellation: true,
        noiseSuppression: true,
        autoGainControl: true,
        deviceId: { ideal: 'usb-mic' },
      },
      video: false,
    });
  });

  it('asks once more for any microphone, and starts afresh after both requests failed', async () => {
    const stream = fakeStream();
    const getUserMedia = vi
      .fn<(constraints: MediaStreamConstraints) => Promise<MediaStream>>()
      .mockRejectedValueOnce(new Error('OverconstrainedError'))
      .mockRejectedValueOnce(new Error('NotAllowedError'))
      .mockRejectedValueOnce(new Error('OverconstrainedError'))
      .mockResolvedValueOnce(stream);
    const microphone = new SharedMicrophone(getUserMedia);

    await expect(microphone.acquire(settings)).rejects.toThrow('NotAllowedError');
    expect(getUserMedia.mock.calls[1]).toEqual([{ audio: true }]);
    await expect(microphone.acquire(settings)).resolves.toBe(stream);
    expect(getUserMedia).toHaveBeenCalledTimes(4);
  });

  it('release stops the capture, and a capture still opening at release is stopped too', async () => {
    const track = new FakeTrack();
    let open: (stream: MediaStream) => void = () => undefined;
    const late = new FakeTrack();
    const getUserMedia = vi
      .fn<(constraints: MediaStreamConstraints) => Promise<MediaStream>>()
      .mockResolvedValueOnce(fakeStream([track]))
      .mockImplementationOnce(() => new Promise((resolve) => (open = resolve)));
    const microphone = new SharedMicrophone(getUserMedia);

    await microphone.acquire(settings);
    microphone.release();
    expect(track.stopped).toBe(true);

    const opening = microphone.acquire(settings);
    microphone.release();
    open(fakeStream([late]));
    await expect(opening).rejects.toThrow();
    expect(late.stopped).toBe(true);
  });
});

describe('speaking detection', () => {
  it.each([
    [12, false, false],
    [12.1, false, true],
    [11, false, false],
    [200, true, false],
  ])('mean %d, muted %s: speaking %s (threshold 12)', (level, muted, speaking) => {
    expect(isSpeakingLevel(level, 12, muted)).toBe(speaking);
  });

  it('measures 256 bins every 80 ms through a micVolume gain, and closes its context', () => {
    vi.useFakeTimers();
    const audio = fakeAudioContext();
    const levels: boolean[] = [];
    const detector = new SpeakingDetector({
      stream: fakeStream(),
      micVolume: 150,
      threshold: 12,
      isMuted: () => false,
      onLevel: (speaking) => levels.push(speaking),
      createContext: () => audio.context,
    });
    expect(audio.analyser.frequencyBinCount).toBe(256);
    expect(audio.gains[0]?.gain.value).toBe(1.5);

    audio.analyser.level = 12;
    vi.advanceTimersByTime(DETECTOR_INTERVAL_MS);
    audio.analyser.level = 13;
    vi.advanceTimersByTime(DETECTOR_INTERVAL_MS - 1);
    expect(levels).toEqual([false]);
    vi.advanceTimersByTime(1);
    expect(levels).toEqual([false, true]);

    detector.stop();
    vi.advanceTimersByTime(DETECTOR_INTERVAL_MS * 3);
    expect(levels).toHaveLength(2);
    expect(audio.context.close).toHaveBeenCalled();
    vi.useRealTimers();
  });
});

describe('per-user volume', () => {
  it.each([
    [2.0, 1.5],
    [-1, 0],
    [1.5, 1.5],
    [0.25, 0.25],
  ])('setting %d stores %d', (given, stored) => {
    const store = createTestStore();
    store.getState().setUserVolume('u2', given);
    expect(store.getState().userVolumes).toEqual({ u2: stored });
  });
});
