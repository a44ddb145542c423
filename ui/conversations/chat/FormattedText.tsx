import { memo } from 'react';
import { ExternalLink } from '../../core/widgets/ExternalLink';
import type { ChatLookups } from './chatLookups';
import { tokenizeMessageText, type TextToken } from './textTokens';

/**
 * A message's text with its links, mentions and channel references drawn. The text is only
 * ever drawn as text, never read as markup.
 */
export const FormattedText = memo(function FormattedText({
  text,
  lookups,
}: {
  text: string;
  lookups: ChatLookups;
}) {
  return (
    <>
      {tokenizeMessageText(text).map((token, i) => (
        <TokenView key={i} token={token} lookups={lookups} />
      ))}
    </>
  );
});

function TokenView({ token, lookups }: { token: TextToken; lookups: ChatLookups }) {
  switch (token.kind) {
    case 'plain':
      return token.text;
    case 'link':
      return (
        <ExternalLink className="chat-text__link" url={token.url}>
          {token.url}
        </ExternalLink>
      );
    case 'mention': {
      const member = lookups.mentionedMember(token.name);
      if (!member) return <span className="chat-text__mention">@{token.name}</span>;
      return (
        <button
          type="button"
          className="chat-text__chip chat-text__chip--mention"
          onClick={() => lookups.openProfile(member.id)}
        >
          @{token.name}
        </button>
      );
    }
    case 'channel': {
      const channel = lookups.referencedChannel(token.name);
      if (!channel) return <span className="chat-text__channel-missing">#{token.name}</span>;
      return (
        <button
          type="button"
          className="chat-text__chip chat-text__chip--channel"
          onClick={() => lookups.openChannel(channel.id)}
        >
          #{channel.name}
        </button>
      );
    }
  }
}
