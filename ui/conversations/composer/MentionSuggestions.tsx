import { Hash, Volume2 } from 'lucide-react';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { prefixOf, type Suggestion } from './suggestions';

/** The list above the input of members or channels matching what is being typed. */
export function MentionSuggestions({
  suggestions,
  onPick,
}: {
  suggestions: Suggestion[];
  onPick(suggestion: Suggestion): void;
}) {
  return (
    <ul className="mention-suggestions" role="listbox" aria-label="Подсказки">
      {suggestions.map((suggestion) => (
        <li key={`${suggestion.kind}:${suggestion.id}`} role="presentation">
          <button
            type="button"
            role="option"
            aria-selected={false}
            aria-label={`${prefixOf(suggestion)}${suggestion.name}`}
            className="mention-suggestions__row"
            // The input keeps the focus, so typing goes on after a pick.
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => onPick(suggestion)}
          >
            {suggestion.kind === 'member' ? (
              <Avatar
                src={suggestion.avatar}
                name={suggestion.name}
                size={22}
                frame={suggestion.avatarFrame}
              />
            ) : suggestion.type === 'voice' ? (
              <Volume2 size={16} aria-hidden="true" />
            ) : (
              <Hash size={16} aria-hidden="true" />
            )}
            <span className="mention-suggestions__name">
              {prefixOf(suggestion)}
              {suggestion.name}
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
}
