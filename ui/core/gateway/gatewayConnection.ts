import type { ServiceEndpoints } from '../service/endpoints';
import { getToken } from '../service/token';
import { parseJsonObject } from '../json';
import { notifyChatMessage, type ChatEvent } from '../notifications/chatNotification';
import type { AppStoreHook } from '../store/slice';
import type { CurrentUser, GatewayMessage } from '../store/records';
import { ownEntry } from '../store/stateChanges';
import type { FrameContext, FrameHandler } from './frameContext';
import { openWebSocket, type GatewaySocket, type OpenGatewaySocket } from './gatewaySocket';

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
  const openSocket = deps.openSocket ?? openWebSocket;
  const token = deps.token ?? getToken;
  const reloadApp = deps.reloadApp ?? (() => window.location.reload());
  const notify = deps.notifyChatMessage ?? notifyChatMessage;

  let socket: GatewaySocket | null = null;
  let reconnectTimer: ReturnType<typeof setTimeout> | undefined;
  // The largest event number seen; after a reconnect the service replays what came later.
  let lastEventId = 0;
  const typingTimers = new Set<ReturnType<typeof setTimeout>>();

  const sendOn = (target: GatewaySocket, message: GatewayMessage) => {
    if (target.isOpen()) target.send(JSON.stringify(message));
  };

  // What the frame handlers use; frames reach them only from the current socket.
  const context: FrameContext = {
    store: () => store.getState(),
    now: () => Date.now(),
    identified() {
      const { sendWsMessage, myStatus, myActivity, myCustomStatus } = store.getState();
      sendWsMessage?.({ type: 'SetStatus', status: myStatus });
      sendWsMessage?.({ type: 'SetActivity', activity: myActivity });
      sendWsMessage?.({ type: 'SetCustomStatus', custom_status: myCustomStatus });
      if (socket && lastEventId > 0) sendOn(socket, { type: 'Resync', last_seq: lastEventId });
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

  function receive(data: unknown) {
    // Anything but a JSON object is dropped; the connection stays up.
    const frame = parseJsonObject(typeof data === 'string' ? data : '');
    const eventId = frame.ev_id;
    if (typeof eventId === 'number' && eventId > lastEventId) lastEventId = eventId;
    handleFrame(frame, context);
  }

  function scheduleReconnect() {
    clearTimeout(reconnectTimer);
    reconnectTimer = setTimeout(() => {
      reconnectTimer = undefined;
      if (store.getState().currentUser) connect();
    }, GATEWAY_RECONNECT_MS);
  }

  function connect() {
    if (socket?.isOpenOrConnecting()) return;
    let current: GatewaySocket;
    try {
      current = openSocket(endpoints.gatewayUrl(), {
        onOpen() {
          if (socket !== current) return;
          sendOn(current, { type: 'Identify', token: token() ?? '' });
          store.getState().setSendWsMessage((message) => sendOn(current, message));
        },
        onMessage(data) {
          // Frames still arriving on a replaced socket are left to the resync of its successor.
          if (socket === current) receive(data);
        },
        onClose() {
          if (socket !== current) return;
          socket = null;
          store.getState().setSendWsMessage(null);
          scheduleReconnect();
        },
      });
    } catch (error) {
      console.error('gateway: could not open the socket:', error);
      scheduleReconnect();
      return;
    }
    socket = current;
  }

  function tearDown() {
    clearTimeout(reconnectTimer);
    reconnectTimer = undefined;
    const previous = socket;
    socket = null;
    previous?.close();
    store.getState().setSendWsMessage(null);
  }

  function rebuild() {
    tearDown();
    if (store.getState().currentUser) connect();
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
