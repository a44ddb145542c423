import { vi } from 'vitest';
import { ME, PRIMARY_NODE } from '../../app/testing/gatewayHarness';
import { createTestStore } from '../../app/testing/testStore';
import { ServiceEndpoints } from '../../core/service/endpoints';
import { fakeSocketOpener } from '../../core/testing/fakeGatewaySocket';
import { VoiceCall } from '../call/voiceCall';
import { fakeCallServices, FakePeerConnection, StubMediaStream } from './fakeMedia';

/** Lets every promise chain that is already resolvable run to its end. */
export async function settle() {
  for (let i = 0; i < 30; i += 1) await Promise.resolve();
}

/**
 * A call in room "room-1" for the user "me", over a fake socket and fake media, already
 * identified and joined.
 */
export function startCall(options: Parameters<typeof fakeCallServices>[0] = {}) {
  vi.stubGlobal('MediaStream', StubMediaStream);
  // jsdom cannot play media, and the call's expected failures log a line each.
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  FakePeerConnection.created = [];
  const store = createTestStore();
  store.setState({ currentUser: ME, voiceConnection: { serverId: 's1', roomId: 'room-1' } });
  const opener = fakeSocketOpener();
  const fakes = fakeCallServices(options);
  const call = new VoiceCall(
    'room-1',
    store,
    { endpoints: new ServiceEndpoints(PRIMARY_NODE), openSocket: opener.open, token: () => 't1' },
    fakes.services,
  );
  call.start();
  const socket = opener.latest();
  socket.accept();
  socket.deliver({ type: 'Identified' });
  const peers = () => FakePeerConnection.created;
  /** Messages of the given type sent on the room socket, without their type. */
  const sent = (type: string) =>
    socket.sent.filter((message) => message.type === type).map(({ type: _, ...rest }) => rest);
  return { store, opener, socket, call, peers, sent, ...fakes };
}

export const user = (id: string) => ({ id, name: id.toUpperCase(), avatar: '', avatar_frame: '' });
