import type { DeploymentSettings } from '../../core/deployment';

/**
 * The deployment's ICE servers for every peer connection and the media server: its STUN
 * servers as listed, and its TURN addresses with the user name and credential the build
 * was given (empty unless the build environment names them).
 */
export function iceServersOf(
  settings: Pick<DeploymentSettings, 'iceServers' | 'turnUrls' | 'turnUsername' | 'turnCredential'>,
): RTCIceServer[] {
  const turn = settings.turnUrls.map((urls) => ({
    urls,
    username: settings.turnUsername,
    credential: settings.turnCredential,
  }));
  return [...settings.iceServers, ...turn];
}
