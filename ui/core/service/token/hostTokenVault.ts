import { invokeHost } from '../../host/bridge';
import type { TokenVault } from './tokenVault';

/** The host's credential store, reached over the bridge. */
export const hostTokenVault: TokenVault = {
  async read() {
    const token = await invokeHost('get_sign_in_token');
    return typeof token === 'string' && token !== '' ? token : null;
  },
  async write(token) {
    await invokeHost('set_sign_in_token', { token: token ?? '' });
  },
};
