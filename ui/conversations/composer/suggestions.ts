import { memberDisplayName } from '../../core/members/nameDisplay';
import type { ChannelRecord, CurrentUser, MemberRecord } from '../../core/store/records';
import type { MentionPrefix, MentionQuery } from './composerText';

/** The most rows the suggestion list shows. */
export const MAX_SUGGESTIONS = 6;

export type Suggestion =
  | { kind: 'member'; id: string; name: string; avatar: string; avatarFrame: string }
  | { kind: 'channel'; id: string; name: string; type: ChannelRecord['type'] };

/** Where suggestions come from: the active server's members and channels, and the user. */
export interface SuggestionSources {
  members: readonly MemberRecord[];
  channels: readonly ChannelRecord[];
  me: CurrentUser | null;
}

/** The server's members by their shown name, and the user too when not among them. */
function people({ members, me }: SuggestionSources): Suggestion[] {
  const rows: Suggestion[] = members.map((member) => ({
    kind: 'member',
    id: member.id,
    name: memberDisplayName(member),
    avatar: member.avatar ?? '',
    avatarFrame: member.avatarFrame,
  }));
  if (me && !members.some((member) => member.id === me.id)) {
    rows.push({
      kind: 'member',
      id: me.id,
      name: me.name,
      avatar: me.avatar,
      avatarFrame: me.avatarFrame,
    });
  }
  return rows;
}

function channels({ channels: list }: SuggestionSources): Suggestion[] {
  return list.map(({ id, name, type }) => ({ kind: 'channel', id, name, type }));
}

/** The first rows whose name contains the query, ignoring case. */
export function suggestionsFor(query: MentionQuery, sources: SuggestionSources): Suggestion[] {
  const wanted = query.text.toLowerCase();
  const candidates = query.prefix === '@' ? people(sources) : channels(sources);
  return candidates
    .filter(({ name }) => name.toLowerCase().includes(wanted))
    .slice(0, MAX_SUGGESTIONS);
}

/** The prefix a suggestion completes with. */
export function prefixOf(suggestion: Suggestion): MentionPrefix {
  return suggestion.kind === 'member' ? '@' : '#';
}
