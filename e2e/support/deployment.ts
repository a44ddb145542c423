import { readFileSync } from 'node:fs';

/** The deployment settings the interface and the host are built from. */
export const deployment = JSON.parse(
  readFileSync(new URL('../../config/deployment.json', import.meta.url), 'utf8'),
) as { version: string; productName: string; appIdentifier: string };
