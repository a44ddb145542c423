// What another user does through the service's REST interface while a test watches the client.

/** A user as the service knows them after registration. */
export interface ApiUser {
  token: string;
  userId: string;
}

/** Calls the REST interface as the user; resolves to the reply, throws on a refusal. */
export async function callApi(
  serviceUrl: string,
  path: string,
  { method = 'GET', token, body }: { method?: string; token?: string; body?: object } = {},
): Promise<Record<string, unknown>> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (token) headers.Authorization = `Bearer ${token}`;
  const response = await fetch(`${serviceUrl}${path}`, {
    method,
    headers,
    body: body && JSON.stringify(body),
  });
  const text = await response.text();
  const reply = (text ? JSON.parse(text) : {}) as Record<string, unknown>;
  if (!response.ok) {
    throw new Error(`${method} ${path} failed with ${response.status}: ${text}`);
  }
  return reply;
}

/** Makes the two users friends: the first asks, the second accepts. */
export async function makeFriends(serviceUrl: string, asker: ApiUser, accepter: ApiUser) {
  await callApi(serviceUrl, `/api/users/${accepter.userId}/friend-request`, {
    method: 'POST',
    token: asker.token,
  });
  await callApi(serviceUrl, `/api/users/${asker.userId}/friend-request/accept`, {
    method: 'POST',
    token: accepter.token,
  });
}

/** The direct-message room of two users: their ids in ascending text order. */
export function directRoomId(a: string, b: string): string {
  return `dm_${[a, b].sort().join('_')}`;
}

/** Sends a direct message from one user to another through the given node. */
export async function sendDirectMessage(
  serviceUrl: string,
  from: ApiUser,
  toUserId: string,
  text: string,
): Promise<void> {
  await callApi(serviceUrl, `/api/dms/${directRoomId(from.userId, toUserId)}/messages`, {
    method: 'POST',
    token: from.token,
    body: { text },
  });
}
