/** A participant of the media-server room, as the call needs it. */
export interface MediaServerParticipant {
  /** The user id. */
  identity: string;
  name?: string;
  /** A JSON text with `avatar` and `frame`, when the service set one. */
  metadata?: string;
}

/** A remote track of the media-server room. */
export interface MediaServerTrack {
  kind: string;
  mediaStreamTrack: MediaStreamTrack;
  attach(element: HTMLMediaElement): void;
  /** The elements the track plays in. */
  attachedElements: HTMLMediaElement[];
}

export interface MediaServerRoomEvents {
  trackSubscribed(track: MediaServerTrack, participant: MediaServerParticipant): void;
  trackUnsubscribed(track: MediaServerTrack): void;
  participantConnected(participant: MediaServerParticipant): void;
  participantDisconnected(participant: MediaServerParticipant): void;
  activeSpeakersChanged(speakers: MediaServerParticipant[]): void;
  disconnected(): void;
}

/** The media-server room of one call: the operations the call relies on, nothing more. */
export interface MediaServerRoom {
  connect(url: string, token: string, iceServers: RTCIceServer[]): Promise<void>;
  isConnected(): boolean;
  remoteParticipants(): MediaServerParticipant[];
  /** The local participant already publishes a track. */
  isPublishing(): boolean;
  publishMicrophone(track: MediaStreamTrack): Promise<void>;
  setMicrophoneEnabled(enabled: boolean): Promise<void>;
  disconnect(): Promise<void>;
}

/** Creates a room object that reports to the handlers; the library loads on first use. */
export type CreateMediaServerRoom = (events: MediaServerRoomEvents) => Promise<MediaServerRoom>;

/** The LiveKit room, whose library is fetched only when a call first takes this path. */
export const createLivekitRoom: CreateMediaServerRoom = async (events) => {
  const { openLivekitRoom } = await import('./livekitRoom');
  return openLivekitRoom(events);
};
