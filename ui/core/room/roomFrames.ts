import { frameParser, type FrameUnion } from '../socket/frameSchema';

/** Frames about participants, signalling and the media server: the media path's business. */
const MEDIA_FRAMES = {
  RoomUsers: { users: 'list' },
  UserJoined: { user_id: 'text', name: 'text', avatar: 'text', avatar_frame: 'text' },
  UserLeft: { user_id: 'text' },
  Offer: { sender: 'text', sdp: 'text' },
  Answer: { sender: 'text', sdp: 'text' },
  IceCandidate: { sender: 'text', candidate: 'text' },
  VoiceToken: { url: 'text', token: 'text' },
} as const;

/** Every frame the room socket brings that this client acts on, with its fields. */
const ROOM_FRAMES = {
  Identified: {},
  ChatDenied: { message: 'text' },
  VoiceDenied: { message: 'text' },
  ...MEDIA_FRAMES,
} as const;

export type RoomFrame = FrameUnion<typeof ROOM_FRAMES>;
export type RoomMediaFrame = FrameUnion<typeof MEDIA_FRAMES>;

export function isMediaFrame(frame: RoomFrame): frame is RoomMediaFrame {
  return Object.hasOwn(MEDIA_FRAMES, frame.type);
}

/** Checks a room frame where it arrives; null for one to drop. */
export const parseRoomFrame = frameParser('room', ROOM_FRAMES);
