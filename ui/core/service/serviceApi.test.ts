// @vitest-environment node
import type { ServerRecord } from '../store/records';
import type { RequestOptions } from './apiRequest';
import { createServiceApi, type ServiceApi } from './serviceApi';

interface SentRequest {
  method: string;
  path: string;
  body?: unknown;
}

function recordingApi() {
  const sent: SentRequest[] = [];
  const api = createServiceApi(async <Reply>(path: string, options: RequestOptions = {}) => {
    sent.push({
      method: options.method ?? 'GET',
      path,
      ...(options.body !== undefined && { body: JSON.parse(options.body) }),
    });
    return {} as Reply;
  });
  return { api, sent };
}

const server: ServerRecord = {
  id: 's1',
  name: 'Guild',
  banner: '',
  ownerId: 'u1',
  myRole: 'owner',
  channels: [],
};

// [operation call, method, path, body (absent: no body at all)]
// prettier-ignore
const catalogue: [string, (api: ServiceApi) => Promise<unknown>, string, string, unknown?][] = [
  ['register', (api) => api.register('Ann', 'a@b.c', 'pw'), 'POST', '/api/register', { nickname: 'Ann', email: 'a@b.c', password: 'pw' }],
  ['login', (api) => api.login('a@b.c', 'pw'), 'POST', '/api/login', { email: 'a@b.c', password: 'pw' }],
  ['me', (api) => api.me(), 'GET', '/api/me'],
  ['logout', (api) => api.logout(), 'POST', '/api/logout'],
  ['updateUserProfile with only the frame', (api) => api.updateUserProfile('u/1', { avatarFrame: 'gold' }), 'PATCH', '/api/users/u%2F1', { avatar_frame: 'gold' }],
  ['updateUserProfile with nothing', (api) => api.updateUserProfile('u1', {}), 'PATCH', '/api/users/u1', {}],
  ['updateUserProfile with every field', (api) => api.updateUserProfile('u1', { nickname: 'N', avatar: 'a', avatarFrame: 'f', banner: 'b' }), 'PATCH', '/api/users/u1', { nickname: 'N', avatar: 'a', avatar_frame: 'f', banner: 'b' }],
  ['getUser', (api) => api.getUser('u 1'), 'GET', '/api/users/u%201'],
  ['searchUsers', (api) => api.searchUsers('Зо&рв'), 'GET', '/api/users/search?nickname=%D0%97%D0%BE%26%D1%80%D0%B2'],
  ['getFriends', (api) => api.getFriends(), 'GET', '/api/friends'],
  ['getFriendRequests', (api) => api.getFriendRequests(), 'GET', '/api/friend-requests'],
  ['sendFriendRequest', (api) => api.sendFriendRequest('u1'), 'POST', '/api/users/u1/friend-request'],
  ['acceptFriendRequest', (api) => api.acceptFriendRequest('u1'), 'POST', '/api/users/u1/friend-request/accept'],
  ['declineFriendRequest', (api) => api.declineFriendRequest('u1'), 'POST', '/api/users/u1/friend-request/decline'],
  ['removeFriend', (api) => api.removeFriend('u1'), 'DELETE', '/api/friends/u1'],
  ['getMessages with only a room', (api) => api.getMessages('c1'), 'GET', '/api/messages?room_id=c1'],
  ['getMessages with limit 0 and no before', (api) => api.getMessages('dm_a_b', { limit: 0, before: '' }), 'GET', '/api/messages?room_id=dm_a_b'],
  ['getMessages with an older page', (api) => api.getMessages('c 1', { limit: 50, before: 'm&9' }), 'GET', '/api/messages?room_id=c+1&limit=50&before=m%269'],
  ['addReaction', (api) => api.addReaction('m1', '👍'), 'POST', '/api/messages/m1/reactions', { emoji: '👍' }],
  ['removeReaction', (api) => api.removeReaction('m1', '👍'), 'DELETE', '/api/messages/m1/reactions/%F0%9F%91%8D'],
  ['sendDMMessage', (api) => api.sendDMMessage('dm_a_b', 'hi'), 'POST', '/api/dms/dm_a_b/messages', { text: 'hi' }],
  ['sendDMMessage as a reply', (api) => api.sendDMMessage('dm_a/b', 'hi', 'm1'), 'POST', '/api/dms/dm_a%2Fb/messages', { text: 'hi', reply_to: 'm1' }],
  ['editDMMessage', (api) => api.editDMMessage('dm_a_b', 'm1', 'fixed'), 'PATCH', '/api/dms/dm_a_b/messages/m1', { text: 'fixed' }],
  ['deleteDMMessage', (api) => api.deleteDMMessage('dm_a_b', 'm1'), 'DELETE', '/api/dms/dm_a_b/messages/m1'],
  ['pinMessage', (api) => api.pinMessage('c1', 'm1'), 'POST', '/api/channels/c1/messages/m1/pin'],
  ['unpinMessage', (api) => api.unpinMessage('c1', 'm1'), 'DELETE', '/api/channels/c1/messages/m1/pin'],
  ['getPinnedMessages', (api) => api.getPinnedMessages('c1'), 'GET', '/api/channels/c1/pinned'],
  ['getServers', (api) => api.getServers(), 'GET', '/api/servers'],
  ['createServer with a name', (api) => api.createServer('Мой сервер'), 'POST', '/api/servers', { name: 'Мой сервер' }],
  ['createServer with everything', (api) => api.createServer('G', '🎮', [{ name: 'general', type: 'text' }]), 'POST', '/api/servers', { name: 'G', icon: '🎮', channels: [{ name: 'general', type: 'text' }] }],
  ['renameServer', (api) => api.renameServer('s1', 'New'), 'PATCH', '/api/servers/s1', { name: 'New' }],
  ['renameServer with images', (api) => api.renameServer('s1', 'New', 'i', 'b'), 'PATCH', '/api/servers/s1', { name: 'New', icon: 'i', banner: 'b' }],
  ['deleteServer', (api) => api.deleteServer('s1'), 'DELETE', '/api/servers/s1'],
  ['leaveServer', (api) => api.leaveServer('s1'), 'POST', '/api/servers/s1/leave'],
  ['getServerLog', (api) => api.getServerLog('s1'), 'GET', '/api/servers/s1/log'],
  ['addChannel', (api) => api.addChannel('s1', 'voice', 'voice'), 'POST', '/api/servers/s1/channels', { name: 'voice', type: 'voice' }],
  ['renameChannel', (api) => api.renameChannel('c1', 'general'), 'PATCH', '/api/channels/c1', { name: 'general' }],
  ['renameChannel with permissions', (api) => api.renameChannel('c1', '', { write_role: 'moderator', speak_role: 'member' }), 'PATCH', '/api/channels/c1', { name: '', write_role: 'moderator', speak_role: 'member' }],
  ['deleteChannel', (api) => api.deleteChannel('c1'), 'DELETE', '/api/channels/c1'],
  ['setChannelSlowmode', (api) => api.setChannelSlowmode('c1', 30), 'PATCH', '/api/channels/c1', { slowmode: 30 }],
  ['getServerMembers', (api) => api.getServerMembers('s1'), 'GET', '/api/servers/s1/members'],
  ['getServerMembersVia', (api) => api.getServerMembersVia('s1', () => Promise.reject(new Error())), 'GET', '/api/servers/s1/members'],
  ['setMemberRole', (api) => api.setMemberRole('s1', 'u1', 'moderator'), 'POST', '/api/servers/s1/members/u1/role', { role: 'moderator' }],
  ['kickMember', (api) => api.kickMember('s1', 'u1'), 'POST', '/api/servers/s1/members/u1/kick'],
  ['banMember without options', (api) => api.banMember('s1', 'u?1'), 'POST', '/api/servers/s1/members/u%3F1/ban', {}],
  ['banMember for hours', (api) => api.banMember('s1', 'u1', { hours: 24 }), 'POST', '/api/servers/s1/members/u1/ban', { hours: 24 }],
  ['unbanMember', (api) => api.unbanMember('s1', 'u1'), 'POST', '/api/servers/s1/members/u1/unban'],
  ['getServerBans', (api) => api.getServerBans('s1'), 'GET', '/api/servers/s1/bans'],
  ['timeoutMember', (api) => api.timeoutMember('s1', 'u1', 10), 'POST', '/api/servers/s1/members/u1/timeout', { minutes: 10 }],
  ['untimeoutMember', (api) => api.untimeoutMember('s1', 'u1'), 'POST', '/api/servers/s1/members/u1/untimeout'],
  ['updateMemberAppearance', (api) => api.updateMemberAppearance('s1', 'u1', { nick: 'Zed' }), 'POST', '/api/servers/s1/members/u1/appearance', { nick: 'Zed' }],
  ['getServerRoles', (api) => api.getServerRoles('s1'), 'GET', '/api/servers/s1/roles'],
  ['createRole', (api) => api.createRole('s1', { name: 'Mods', color: '#f00' }), 'POST', '/api/servers/s1/roles', { name: 'Mods', color: '#f00' }],
  ['updateRole', (api) => api.updateRole('s1', 'r1', { name: 'Mods', color: '#0f0' }), 'PATCH', '/api/servers/s1/roles/r1', { name: 'Mods', color: '#0f0' }],
  ['deleteRole', (api) => api.deleteRole('s1', 'r1'), 'DELETE', '/api/servers/s1/roles/r1'],
  ['setMemberRoles', (api) => api.setMemberRoles('s1', 'u1', ['r1', 'r2']), 'POST', '/api/servers/s1/members/u1/roles', { role_ids: ['r1', 'r2'] }],
  ['inviteToServer', (api) => api.inviteToServer('u2', server), 'POST', '/api/servers/invite', { to_id: 'u2', server }],
  ['createServerInviteLink without options', (api) => api.createServerInviteLink('s1'), 'POST', '/api/servers/s1/invite-link', {}],
  ['createServerInviteLink with a limit', (api) => api.createServerInviteLink('s1', { maxUses: 5 }), 'POST', '/api/servers/s1/invite-link', { maxUses: 5 }],
  ['getServerInviteLink', (api) => api.getServerInviteLink('s1'), 'GET', '/api/servers/s1/invite-link'],
  ['joinServerByLink', (api) => api.joinServerByLink(' zephro://invite/abc '), 'POST', '/api/join-link', { code: ' zephro://invite/abc ' }],
  ['getServerInvites', (api) => api.getServerInvites(), 'GET', '/api/server-invites'],
  ['acceptServerInvite', (api) => api.acceptServerInvite('i1'), 'POST', '/api/server-invites/i1/accept'],
  ['declineServerInvite', (api) => api.declineServerInvite('i1'), 'POST', '/api/server-invites/i1/decline'],
];

describe('the REST catalogue', () => {
  it.each(catalogue)('%s', async (_name, call, method, path, body) => {
    const { api, sent } = recordingApi();

    await call(api);

    expect(sent).toEqual([{ method, path, ...(body !== undefined && { body }) }]);
  });

  it('names every operation of the catalogue', () => {
    const covered = new Set(catalogue.map(([name]) => name.split(' ')[0]));

    expect(Object.keys(recordingApi().api).filter((name) => !covered.has(name))).toEqual([]);
  });
});
