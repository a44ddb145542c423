import { RequestError } from '../../core/service/requestError';

/** The service's message for a failed request, else the dialog's own fixed text. */
export function failureText(error: unknown, fixed: string): string {
  return error instanceof RequestError && error.message ? error.message : fixed;
}
