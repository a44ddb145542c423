import { Room, RoomEvent, Track, type Participant, type RemoteTrack } from 'livekit-client';
import type {
  MediaServerParticipant,
  MediaServerRoom,
  MediaServerRoomEvents,
  MediaServerTrack,
} from './mediaServerRoom';

function participantOf(participant: Participant): MediaServerParticipant {
  return {
    identity: participant.identity,
    name: participant.name,
    metadata: participant.metadata,
  };
}

function trackOf(track: RemoteTrack): MediaServerTrack {
  return {
    kind: track.kind,
    mediaStreamTrack: track.mediaStreamTrack,
    attach: (element) => void track.attach(element),
    get attachedElements() {
      return track.attachedElements;
    },
  };
}

/** The LiveKit client behind the call's media-server room. */
export function openLivekitRoom(events: MediaServerRoomEvents): MediaServerRoom {
  const room = new Room({ adaptiveStream: false, dynacast: false, singlePeerConnection: false });
  room
    .on(RoomEvent.TrackSubscribed, (track, _publication, participant) =>
      events.trackSubscribed(trackOf(track), participantOf(participant)),
    )
    .on(RoomEvent.TrackUnsubscribed, (track) => events.trackUnsubscribed(trackOf(track)))
    .on(RoomEvent.ParticipantConnected, (participant) =>
      events.participantConnected(participantOf(participant)),
    )
    .on(RoomEvent.ParticipantDisconnected, (participant) =>
      events.participantDisconnected(participantOf(participant)),
    )
    .on(RoomEvent.ActiveSpeakersChanged, (speakers) =>
      events.activeSpeakersChanged(speakers.map(participantOf)),
    )
    .on(RoomEvent.Disconnected, () => events.disconnected());

  return {
    // The call retries on its own terms: the library's own connect retries are turned off.
    connect: (url, token, iceServers) =>
      room.connect(url, token, { rtcConfig: { iceServers }, maxRetries: 0 }),
    isConnected: () => room.state === 'connected',
    remoteParticipants: () => [...room.remoteParticipants.values()].map(participantOf),
    isPublishing: () => room.localParticipant.trackPublications.size > 0,
    publishMicrophone: async (track) => {
      await room.localParticipant.publishTrack(track, { source: Track.Source.Microphone });
    },
    setMicrophoneEnabled: async (enabled) => {
      await room.localParticipant.setMicrophoneEnabled(enabled);
    },
    disconnect: () => room.disconnect(),
  };
}
