import { audioDeviceLabel, listAudioDevices } from './audioDevices';
import { NICKNAME_LENGTH_ERROR, decideNickname, nicknameSavable } from './nicknameRules';

describe('nickname rules', () => {
  const invalid = { kind: 'invalid', error: NICKNAME_LENGTH_ERROR };
  it.each([
    ['one letter', 'Я', invalid],
    ['one letter inside spaces', '   Я   ', invalid],
    ['only spaces', '    ', invalid],
    ['25 characters', 'а'.repeat(25), invalid],
    ['24 characters', 'а'.repeat(24), { kind: 'save', nickname: 'а'.repeat(24) }],
    ['two letters', 'Ян', { kind: 'save', nickname: 'Ян' }],
    ['a name inside spaces, trimmed', '  Вера К  ', { kind: 'save', nickname: 'Вера К' }],
    ['the current name', 'Аня', { kind: 'unchanged' }],
    ['the current name inside spaces', ' Аня ', { kind: 'unchanged' }],
  ])('%s', (_case, typed, decision) => {
    expect(decideNickname(typed, 'Аня')).toEqual(decision);
  });

  it.each([
    ['', false],
    ['   ', false],
    ['Аня', false],
    [' Аня ', false],
    ['Я', true],
    ['Аня2', true],
  ])('the save button for %j is offered: %s', (typed, savable) => {
    expect(nicknameSavable(typed, 'Аня')).toBe(savable);
  });
});

describe('audio device lists', () => {
  it.each([
    [{ deviceId: 'abcdef1234', kind: 'audioinput', label: '' }, 'Микрофон (abcdef12)'],
    [{ deviceId: 'abc', kind: 'audioinput', label: '' }, 'Микрофон (abc)'],
    [{ deviceId: '0123456789', kind: 'audiooutput', label: '' }, 'Динамики (01234567)'],
    [{ deviceId: 'abcdef1234', kind: 'audioinput', label: 'USB Mic' }, 'USB Mic'],
  ] as const)('labels %j as %s', (device, label) => {
    expect(audioDeviceLabel(device)).toBe(label);
  });

  function fakeMedia(getUserMedia: () => Promise<MediaStream>) {
    const devices = [
      { deviceId: 'mic-1', kind: 'audioinput', label: 'Mic' },
      { deviceId: 'speaker-1', kind: 'audiooutput', label: '' },
      { deviceId: 'cam-1', kind: 'videoinput', label: 'Camera' },
    ];
    return {
      getUserMedia: vi.fn(getUserMedia),
      enumerateDevices: vi.fn(() => Promise.resolve(devices)),
    } as unknown as MediaDevices & { enumerateDevices: ReturnType<typeof vi.fn> };
  }

  it('asks for the microphone, stops its stream at once and lists inputs and outputs', async () => {
    const track = { stop: vi.fn() };
    const media = fakeMedia(() =>
      Promise.resolve({ getTracks: () => [track] } as unknown as MediaStream),
    );

    const lists = await listAudioDevices(media);

    expect(track.stop).toHaveBeenCalledOnce();
    expect(lists).toEqual({
      inputs: [{ deviceId: 'mic-1', label: 'Mic' }],
      outputs: [{ deviceId: 'speaker-1', label: 'Динамики (speaker-)' }],
    });
  });

  it('gives empty lists when access is refused', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const media = fakeMedia(() => Promise.reject(new DOMException('denied', 'NotAllowedError')));

    expect(await listAudioDevices(media)).toEqual({ inputs: [], outputs: [] });
    expect(media.enumerateDevices).not.toHaveBeenCalled();
    vi.restoreAllMocks();
  });
});
