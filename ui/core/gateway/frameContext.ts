import type { ChatEvent } from '../notifications/chatNotification';
import type { AppStore } from '../store/slice';
import type { GatewayFrame } from './gatewayFrames';

/** What a frame handler may use besides the frame. */
export interface FrameContext {
  /** The store as it is now, with its actions. */
  store(): AppStore;
  now(): number;
  /** The service accepted the token: presence goes out, missed events are asked for. */
  identified(): void;
  /** The service cannot replay what was missed: the interface starts afresh. */
  resyncTooOld(): void;
  /** Removes the typing mark 5 s on, unless a newer mark has replaced it. */
  expireTypingMark(roomId: string, userId: string, at: number): void;
  /** Hands another user's chat message to the notification decision. */
  chatMessageFromOther(event: ChatEvent): void;
}

/** Turns one checked gateway frame into store actions; the application layer supplies the table. */
export type FrameHandler = (frame: GatewayFrame, context: FrameContext) => void;
