// Servers and memberships set up straight through the service's REST interface, so a test
// starts from the state it is about rather than clicking its way there.
import { newAccount, registerThroughApi } from './accounts';

export interface WireServerReply {
  id: string;
  name: string;
  channels: { id: string; name: string; type: string }[];
}

async function call<Reply>(
  serviceUrl: string,
  token: string,
  method: string,
  path: string,
  body?: object,
): Promise<Reply> {
  const response = await fetch(`${serviceUrl}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = (await response.json().catch(() => ({}))) as Reply;
  if (!response.ok) {
    throw new Error(`${method} ${path} failed with ${response.status}: ${JSON.stringify(reply)}`);
  }
  return reply;
}

/** Creates a server owned by the token's user, with the service's first text and voice channel. */
export async function createServerThroughApi(
  serviceUrl: string,
  ownerToken: string,
  name: string,
): Promise<WireServerReply> {
  const { server } = await call<{ server: WireServerReply }>(
    serviceUrl,
    ownerToken,
    'POST',
    '/api/servers',
    { name },
  );
  return server;
}

/** Makes the member join the server through an invite link its owner creates. */
export async function joinServerThroughApi(
  serviceUrl: string,
  ownerToken: string,
  memberToken: string,
  serverId: string,
): Promise<void> {
  const { link } = await call<{ link: string }>(
    serviceUrl,
    ownerToken,
    'POST',
    `/api/servers/${encodeURIComponent(serverId)}/invite-link`,
    {},
  );
  await call(serviceUrl, memberToken, 'POST', '/api/join-link', { code: link });
}

/** Adds a channel to a server as a moderator or owner would. */
export async function addChannelThroughApi(
  serviceUrl: string,
  token: string,
  serverId: string,
  name: string,
  type: 'text' | 'voice' = 'text',
): Promise<void> {
  await call(serviceUrl, token, 'POST', `/api/servers/${encodeURIComponent(serverId)}/channels`, {
    name,
    type,
  });
}

/**
 * An owner and a member of the server "Клуб"; resolves to their accounts and tokens, the server
 * and its text channel.
 */
export async function serverWithMember(serviceUrl: string) {
  const ownerAccount = newAccount('Анна');
  const memberAccount = newAccount('Борис');
  const owner = await registerThroughApi(serviceUrl, ownerAccount);
  const member = await registerThroughApi(serviceUrl, memberAccount);
  const server = await createServerThroughApi(serviceUrl, owner.token, 'Клуб');
  await joinServerThroughApi(serviceUrl, owner.token, member.token, server.id);
  const channel = server.channels.find(({ type }) => type === 'text');
  if (!channel) throw new Error('the new server has no text channel');
  return { ownerAccount, memberAccount, owner, member, server, channel };
}

/**
 * Gives each of these members of the owner's server as many custom roles as a server may have,
 * each with a name of the longest length: a members reply of a few members then weighs as
 * much as one of a few hundred.
 */
export async function weighDownMembersThroughApi(
  serviceUrl: string,
  ownerToken: string,
  serverId: string,
  userIds: string[],
): Promise<void> {
  const server = encodeURIComponent(serverId);
  const roleIds: string[] = [];
  for (let i = 0; i < 100; i += 1) {
    const { role } = await call<{ role: { id: string } }>(
      serviceUrl,
      ownerToken,
      'POST',
      `/api/servers/${server}/roles`,
      { name: `Роль ${String(i).padStart(3, '0')} `.padEnd(32, 'ж') },
    );
    roleIds.push(role.id);
  }
  for (const userId of userIds) {
    await call(
      serviceUrl,
      ownerToken,
      'POST',
      `/api/servers/${server}/members/${encodeURIComponent(userId)}/roles`,
      { role_ids: roleIds },
    );
  }
}

/** Sets the lowest rank that may write in a text channel, as its settings would. */
export async function setWriteRoleThroughApi(
  serviceUrl: string,
  token: string,
  channelId: string,
  writeRole: 'owner' | 'moderator' | 'member',
): Promise<void> {
  await call(serviceUrl, token, 'PATCH', `/api/channels/${encodeURIComponent(channelId)}`, {
    write_role: writeRole,
  });
}
