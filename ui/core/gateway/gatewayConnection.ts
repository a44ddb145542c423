import type { ServiceEndpoints } from '../service/endpoints';
import { numberField } from '../service/api/wireFields';
import { getToken } from '../service/token';
import { notifyChatMessage, type ChatEvent } from '../notifications/chatNotification';
import type { AppStoreHook } from '../store/slice';
import type { CurrentUser } from '../store/records';
import { ownEntry } from '../store/stateChanges';
import type { FrameContext, FrameHandler } from './frameContext';
import { parseGatewayFrame } from './gatewayFrames';
import { ReconnectingSocket } from '../socket/reconnectingSocket';
import type { OpenGatewaySocket } from '../socket/webSocket';

/** Every reconnection waits this long; there is no back-off. */
export const GATEWAY_RECONNECT_MS = 2500;
/** A typing mark goes this long after its signal unless a newer one replaced it. */
export const TYPING_MARK_LIFETIME_MS = 5000;

export interface GatewayDeps {
  store: AppStoreHook;
  endpoints: ServiceEndpoints;
  /** Turns each frame into store actions. */
  handleFrame: FrameHandler;
  /** Opens the socket; a real WebSocket unless a test gives a fake. */
  openSocket?: OpenGatewaySocket;
  /** The sign-in token as stored now. */
  token?: () => string | null;
  /** Starts the interface afresh, as at a fresh start. */
  reloadApp?: () => void;
  /** Decides about a toast for another user's chat message. */
  notifyChatMessage?: (event: ChatEvent, me: CurrentUser) => void;
}

/**
 * Keeps the one realtime connection of the signed-in user: opens it at the current node,
 * identifies with the stored token, resumes after every reconnect by asking for the events
 * it missed, and turns each event into store actions. It is rebuilt whenever the current
 * user record or the service node changes, and while it is open the store's
 * `sendWsMessage` writes to it. Returns the function that stops it for good.
 */
export function startGatewayConnection(deps: GatewayDeps): () => void {
  const { store, endpoints, handleFrame } = deps;
  const token = deps.token ?? getToken;
  const reloadApp = deps.reloadApp ?? (() => window.location.reload());
  const notify = deps.notifyChatMessage ?? notifyChatMessage;

  // The largest event number seen; after a reconnect the service replays what came later.
  let lastEventId = 0;
  const typingTimers = new Set<ReturnType<typeof setTimeout>>();

  // What the frame handlers use; frames reach them only from the current socket.
  const context: FrameContext = {
    store: () => store.getState(),
    now: () => Date.now(),
    identified() {
      const { sendWsMessage, myStatus, myActivity, myCustomStatus } = store.getState();
      sendWsMessage?.({ type: 'SetStatus', status: myStatus });
      sendWsMessage?.({ type: 'SetActivity', activity: myActivity });
      sendWsMessage?.({ type: 'SetCustomStatus', custom_status: myCustomStatus });
      if (lastEventId > 0) socket.send({ type: 'Resync', last_seq: lastEventId });
    },
    resyncTooOld: reloadApp,
    expireTypingMark(roomId, userId, at) {
      const timer = setTimeout(() => {
        typingTimers.delete(timer);
        const { typingUsers, setTypingUser } = store.getState();
        const room = ownEntry(typingUsers, roomId);
        if (room && ownEntry(room, userId)?.at === at) setTypingUser(roomId, userId, null);
      }, TYPING_MARK_LIFETIME_MS);
      typingTimers.add(timer);
    },
    chatMessageFromOther(event) {
      const me = store.getState().currentUser;
      if (me) notify(event, me);
    },
  };

  const socket = new ReconnectingSocket({
    url: () => endpoints.gatewayUrl(),
    openSocket: deps.openSocket,
    reconnectMs: GATEWAY_RECONNECT_MS,
    mayReconnect: () => Boolean(store.getState().currentUser),
    onOpen() {
      socket.send({ type: 'Identify', token: token() ?? '' });
      store.getState().setSendWsMessage((message) => void socket.send(message));
    },
    // Frames a replaced socket still had on the way never arrive here: the resync of its
    // successor asks for them again.
    onFrame(json) {
      // Every event is numbered, whether or not this client acts on its type.
      const eventId = numberField(json, 'ev_id');
      if (eventId !== undefined && eventId > lastEventId) lastEventId = eventId;
      const frame = parseGatewayFrame(json);
      if (frame) handleFrame(frame, context);
    },
    onClose: () => store.getState().setSendWsMessage(null),
    onOpenFailed: (error) => console.error('gateway: could not open the socket:', error),
  });

  function tearDown() {
    socket.close();
    store.getState().setSendWsMessage(null);
  }

  function rebuild() {
    tearDown();
    if (store.getState().currentUser) socket.connect();
    else lastEventId = 0;
  }

  const unsubscribe = store.subscribe((state, previous) => {
    if (state.currentUser !== previous.currentUser) rebuild();
  });
  const removeEndpointListener = endpoints.onEndpointChange(rebuild);
  rebuild();

  return () => {
    unsubscribe();
    removeEndpointListener();
    tearDown();
    typingTimers.forEach(clearTimeout);
    typingTimers.clear();
  };
}
