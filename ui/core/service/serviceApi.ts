import { apiRequest, type ApiRequest } from './apiRequest';
import { accountsApi } from './api/accounts';
import { friendsApi } from './api/friends';
import { invitationsApi } from './api/invitations';
import { membersApi } from './api/members';
import { messagesApi } from './api/messages';
import { rolesApi } from './api/roles';
import { serversApi } from './api/servers';
import { createTransport } from './api/transport';

/** The service's REST operations by name; callers never build paths themselves. */
export function createServiceApi(request: ApiRequest) {
  const http = createTransport(request);
  return {
    ...accountsApi(http),
    ...friendsApi(http),
    ...messagesApi(http),
    ...serversApi(http),
    ...membersApi(http),
    ...rolesApi(http),
    ...invitationsApi(http),
  };
}

export type ServiceApi = ReturnType<typeof createServiceApi>;

export const serviceApi: ServiceApi = createServiceApi(apiRequest);
