import { createPortal } from 'react-dom';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { ME, PRIMARY_NODE } from '../../app/testing/gatewayHarness';
import { createTestStore } from '../../app/testing/testStore';
import { RoomServicesContext } from '../../core/room/useRoomConnection';
import { ServiceEndpoints } from '../../core/service/endpoints';
import { AppStoreProvider } from '../../core/store/storeContext';
import { fakeSocketOpener } from '../../core/testing/fakeGatewaySocket';
import { channel, server } from '../../core/testing/records';
import { settle, user } from '../testing/callHarness';
import { fakeCallServices, FakePeerConnection, StubMediaStream } from '../testing/fakeMedia';
import { CallServicesContext, VoiceConnectionProvider } from '../VoiceConnectionProvider';
import type { VoiceTileMenuProps } from './tileMenu';
import { VoiceChannelView } from './VoiceChannelView';
import { VoiceStatusBar } from './VoiceStatusBar';

/** The app's member menu stands in as a plain portal offering the call's entries. */
function TestMenu({ user: shown, voice }: VoiceTileMenuProps) {
  return createPortal(
    <div role="menu" aria-label={shown.name}>
      {voice && (
        <>
          <button type="button" role="menuitem" onClick={voice.onToggleMute}>
            {voice.mutedLocally ? 'Включить звук' : 'Заглушить'}
          </button>
          <span>{Math.round(voice.volume * 100)}%</span>
          <input
            type="range"
            min={0}
            max={150}
            value={Math.round(voice.volume * 100)}
            onChange={(event) => voice.onVolume(Number(event.target.value) / 100)}
          />
        </>
      )}
    </div>,
    document.body,
  );
}

/** The call controls' button (the status bar has one by the same name). */
const control = (name: string) => screen.getAllByRole('button', { name }).at(-1) as HTMLElement;

async function renderCall(others: string[]) {
  vi.stubGlobal('MediaStream', StubMediaStream);
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
  FakePeerConnection.created = [];
  const store = createTestStore();
  store.setState({
    currentUser: ME,
    servers: [server('s1', [channel('lounge', 'voice')])],
    activeServerId: 's1',
    activeRoom: 'lounge',
    voiceConnection: { serverId: 's1', roomId: 'lounge' },
  });
  const opener = fakeSocketOpener();
  const fakes = fakeCallServices();
  const renderChat = vi.fn(() => <p>chat</p>);
  render(
    <AppStoreProvider store={store}>
      <RoomServicesContext.Provider
        value={{ endpoints: new ServiceEndpoints(PRIMARY_NODE), openSocket: opener.open }}
      >
        <CallServicesContext.Provider value={fakes.services}>
          <VoiceConnectionProvider>
            <VoiceStatusBar />
            <VoiceChannelView roomId="lounge" renderChat={renderChat} TileMenu={TestMenu} />
          </VoiceConnectionProvider>
        </CallServicesContext.Provider>
      </RoomServicesContext.Provider>
    </AppStoreProvider>,
  );
  const socket = opener.latest();
  await act(async () => {
    socket.accept();
    socket.deliver({ type: 'Identified' });
    socket.deliver({ type: 'RoomUsers', users: others.map(user) });
    await settle();
  });
  return { store, socket, fakes, renderChat, peers: () => FakePeerConnection.created };
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('VoiceChannelView', () => {
  it.each([
    [[], '1 участник'],
    [['bo'], '2 участника'],
    [['bo', 'cy', 'di', 'ed'], '5 участников'],
  ])('with %j beside the user the header reads %s', async (others, header) => {
    await renderCall(others);
    expect(screen.getByText(header)).toBeInTheDocument();
    expect(screen.getAllByRole('listitem')).toHaveLength(others.length + 1);
  });

  it('labels each participant by its connection state', async () => {
    const { peers } = await renderCall(['bo']);
    const tile = () => screen.getByRole('listitem', { name: 'BO' });
    expect(tile()).toHaveTextContent('Подключение...');
    act(() => peers()[0]?.changeState('connected'));
    expect(tile()).toHaveTextContent('В канале');
    act(() => peers()[0]?.changeState('failed'));
    expect(tile()).toHaveTextContent('Нет связи');
    expect(within(tile()).getByLabelText('Подключение')).toBeInTheDocument();
  });

  it('the own tile pulses while speaking until muted; deafened shows the speaker-off mark only', async () => {
    const { fakes } = await renderCall([]);
    const own = () => screen.getByRole('listitem', { name: ME.name });
    act(() => fakes.detectors[0]?.onLevel(true));
    expect(own()).toHaveAttribute('data-speaking', 'true');

    fireEvent.click(control('Выключить микрофон'));
    expect(own()).not.toHaveAttribute('data-speaking');
    expect(within(own()).getByLabelText('Микрофон выключен')).toBeInTheDocument();

    fireEvent.click(control('Включить микрофон'));
    fireEvent.click(control('Выключить звук'));
    expect(within(own()).getByLabelText('Звук выключен')).toBeInTheDocument();
    expect(within(own()).queryByLabelText('Микрофон выключен')).toBeNull();
  });

  it('the speaking flag redraws the own tile alone, never the rest of the view', async () => {
    const { fakes, renderChat } = await renderCall(['bo']);
    const own = () => screen.getByRole('listitem', { name: ME.name });
    const drawnBefore = renderChat.mock.calls.length;
    for (const level of [true, true, false, true, false]) {
      act(() => fakes.detectors[0]?.onLevel(level));
      expect(own().hasAttribute('data-speaking')).toBe(level);
    }
    expect(renderChat).toHaveBeenCalledTimes(drawnBefore);
  });

  it("a participant's menu mutes locally and sets the volume from 100 %", async () => {
    const { store } = await renderCall(['bo']);
    fireEvent.click(screen.getByRole('listitem', { name: 'BO' }));
    const menu = screen.getByRole('menu', { name: 'BO' });
    const slider = within(menu).getByRole('slider');
    expect(slider).toHaveValue('100');

    fireEvent.change(slider, { target: { value: '150' } });
    expect(store.getState().userVolumes).toEqual({ bo: 1.5 });
    expect(within(menu).getByText('150%')).toBeInTheDocument();

    fireEvent.click(within(menu).getByRole('menuitem', { name: 'Заглушить' }));
    expect(within(menu).getByRole('menuitem', { name: 'Включить звук' })).toBeInTheDocument();
    expect(
      within(screen.getByRole('listitem', { name: 'BO' })).getByLabelText('Заглушён'),
    ).toBeInTheDocument();
  });

  it('hanging up ends the call, closes the view and hides the status bar', async () => {
    const { store, socket } = await renderCall(['bo']);
    expect(screen.getByRole('region', { name: 'Голосовая связь' })).toHaveTextContent('на сервере');
    fireEvent.click(screen.getByRole('button', { name: 'Завершить звонок' }));
    expect(store.getState().voiceConnection).toBeNull();
    expect(store.getState().activeRoom).toBeNull();
    expect(socket.sentTypes().at(-1)).toBe('LeaveRoom');
    expect(screen.queryByRole('region', { name: 'Голосовая связь' })).toBeNull();
    expect(screen.getByText('Подключение к голосовому каналу…')).toBeInTheDocument();
  });
});
