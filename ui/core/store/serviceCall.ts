import { serviceErrorText } from '../service/requestError';
import type { GetAppState } from './slice';

/**
 * Runs a service call for a store action. A failure is logged under the action's name and
 * told to the user in an error toast: the service's own words when it gave some, else the
 * fixed text. Resolves to the reply, or to null after a failure.
 */
export async function callService<Reply>(
  get: GetAppState,
  action: string,
  call: () => Promise<Reply>,
  failureText: string,
): Promise<{ reply: Reply } | null> {
  try {
    return { reply: await call() };
  } catch (error) {
    console.error(`${action} failed:`, error);
    get().pushToast({ text: serviceErrorText(error) ?? failureText, type: 'error' });
    return null;
  }
}
