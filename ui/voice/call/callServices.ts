import { deployment } from '../../core/deployment';
import { sharedMicrophone } from '../audio/sharedMicrophone';
import { SpeakingDetector } from '../audio/speakingDetector';
import { iceServersOf } from './iceServers';
import { createLivekitRoom } from './mediaServerRoom';
import type { CallServices } from './voiceSession';

/** The platform's microphone, WebRTC, Web Audio and media-server client. */
export const platformCallServices: CallServices = {
  acquireMicrophone: (state) => sharedMicrophone.acquire(state.audioSettings),
  createPeerConnection: (configuration) => new RTCPeerConnection(configuration),
  iceServers: iceServersOf(deployment),
  createAudioContext: () => new AudioContext(),
  startDetector: (options) => new SpeakingDetector(options),
  createMediaServerRoom: createLivekitRoom,
  now: () => Date.now(),
};
