/** Deployment settings, fixed at build time from config/deployment.json. */
export interface DeploymentSettings {
  productName: string;
  version: string;
  appIdentifier: string;
  primaryOrigin: string;
  fallbackNodeHost: string;
  avatarServiceOrigin: string;
  iceServers: RTCIceServer[];
  turnUrls: string[];
  turnUsername: string;
  turnCredential: string;
  updateManifestUrl: string;
  updatePublicKey: string;
}

declare const __ZEPHRO_DEPLOYMENT__: DeploymentSettings;

export const deployment: DeploymentSettings = __ZEPHRO_DEPLOYMENT__;
