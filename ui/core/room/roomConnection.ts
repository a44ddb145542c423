import type { JsonObject } from '../json';
import { ReconnectingSocket } from '../socket/reconnectingSocket';
import type { OpenGatewaySocket } from '../socket/webSocket';
import type { ServiceEndpoints } from '../service/endpoints';
import { getToken } from '../service/token';
import type { AppStore, AppStoreHook } from '../store/slice';
import type { GatewayMessage } from '../store/records';
import { isMediaFrame, parseRoomFrame, type RoomMediaFrame } from './roomFrames';

/** A voice room carries calls; a text room only chat sends. */
export type RoomMode = 'voice' | 'text';

/** A lost room socket is opened again after this long, for as long as the connection is active. */
export const ROOM_RECONNECT_MS = 2000;

/** Shown when the service refuses a chat or voice action without saying why. */
export const DENIED_TEXT = 'У вас нет прав на это действие';

/** What a media path may use of the connection it serves. */
export interface RoomLink {
  readonly roomId: string;
  readonly userId: string;
  /** Writes to the room socket when it is open; says whether it did. */
  send(message: GatewayMessage): boolean;
  /** Joins the room again on the open socket, as after the media server was lost. */
  rejoin(): void;
  /** False once the connection has been torn down: late results must then change nothing. */
  isActive(): boolean;
}

/** The media side of a voice room: peer connections, or the media server. */
export interface RoomMediaPath {
  /** A participant, signalling or media-server frame from the room socket. */
  handle(frame: RoomMediaFrame): void;
  /** The room socket closed; media that flows elsewhere may go on. */
  socketClosed(): void;
  /** The connection ends: every peer, playback element and media-server room goes. */
  tearDown(): void;
}

export interface RoomConnectionDeps {
  store: AppStoreHook;
  endpoints: ServiceEndpoints;
  /** Opens the socket; a real WebSocket unless a test gives a fake. */
  openSocket?: OpenGatewaySocket;
  /** The sign-in token as stored now. */
  token?: () => string | null;
  /** Builds the media side of a voice-mode connection; text mode has none. */
  createMediaPath?: (link: RoomLink) => RoomMediaPath;
}

/**
 * One socket joined to one room. It identifies with the stored token, joins the room, sends
 * the user's chat messages, edits and deletions into it, reports the service's refusals, and
 * reconnects every 2 s while it is active. It starts afresh whenever the signed-in user or
 * the service node changes (and, in voice mode, the audio settings), and ends at `stop`.
 */
export class RoomConnection {
  private readonly token: () => string | null;
  private readonly socket: ReconnectingSocket;
  private active = false;
  private media: RoomMediaPath | null = null;
  private stopWatching: (() => void) | null = null;

  constructor(
    readonly roomId: string,
    readonly mode: RoomMode,
    private readonly deps: RoomConnectionDeps,
  ) {
    this.token = deps.token ?? getToken;
    this.socket = new ReconnectingSocket({
      url: () => deps.endpoints.gatewayUrl(),
      openSocket: deps.openSocket,
      reconnectMs: ROOM_RECONNECT_MS,
      mayReconnect: () => this.active,
      onOpen: () => void this.send({ type: 'Identify', token: this.token() ?? '' }),
      onFrame: (frame) => this.receive(frame),
      onClose: () => this.media?.socketClosed(),
      onOpenFailed: (error) => console.warn('voice ws error', error),
      onError: () => console.warn('voice ws error'),
    });
  }

  /** Starts the connection, and watches what makes it start afresh, until {@link stop}. */
  start(): void {
    if (this.stopWatching) return;
    const { store, endpoints } = this.deps;
    const unsubscribe = store.subscribe((state, previous) => {
      if (this.rebuildNeeded(state, previous)) this.rebuild();
    });
    const removeEndpointListener = endpoints.onEndpointChange(() => this.rebuild());
    this.stopWatching = () => {
      unsubscribe();
      removeEndpointListener();
    };
    this.begin();
  }

  /** Ends the connection for good: leaves the room and closes the socket. */
  stop(): void {
    this.stopWatching?.();
    this.stopWatching = null;
    this.tearDown();
  }

  /** Sends a chat message into the room; false, with nothing sent, while the socket is not open. */
  sendChat(text: string, replyTo?: string): boolean {
    return this.send(
      replyTo ? { type: 'ChatMessage', text, reply_to: replyTo } : { type: 'ChatMessage', text },
    );
  }

  editMessage(messageId: string, newText: string): boolean {
    return this.send({ type: 'EditMessage', message_id: messageId, new_text: newText });
  }

  deleteMessage(messageId: string): boolean {
    return this.send({ type: 'DeleteMessage', message_id: messageId });
  }

  private rebuildNeeded(state: AppStore, previous: AppStore): boolean {
    if (state.currentUser?.id !== previous.currentUser?.id) return true;
    return this.mode === 'voice' && state.audioSettings !== previous.audioSettings;
  }

  private rebuild(): void {
    this.tearDown();
    this.begin();
  }

  /** Connects when a user is signed in; without one the connection stays idle. */
  private begin(): void {
    const userId = this.deps.store.getState().currentUser?.id;
    if (!userId || !this.roomId) return;
    this.active = true;
    if (this.mode === 'voice' && this.deps.createMediaPath) {
      this.media = this.deps.createMediaPath(this.linkFor(userId));
    }
    this.socket.connect();
  }

  private linkFor(userId: string): RoomLink {
    return {
      roomId: this.roomId,
      userId,
      send: (message) => this.send(message),
      rejoin: () => void this.send({ type: 'JoinRoom', room_id: this.roomId }),
      isActive: () => this.active,
    };
  }

  private receive(json: JsonObject): void {
    const frame = parseRoomFrame(json);
    if (!frame) return;
    if (frame.type === 'Identified') {
      this.send({ type: 'JoinRoom', room_id: this.roomId });
    } else if (frame.type === 'ChatDenied' || frame.type === 'VoiceDenied') {
      this.deps.store.getState().pushToast({ text: frame.message || DENIED_TEXT, type: 'error' });
    } else if (isMediaFrame(frame)) {
      this.media?.handle(frame);
    }
  }

  private send(message: GatewayMessage): boolean {
    return this.socket.send(message);
  }

  private tearDown(): void {
    this.active = false;
    this.socket.send({ type: 'LeaveRoom' });
    this.socket.close();
    this.media?.tearDown();
    this.media = null;
  }
}
