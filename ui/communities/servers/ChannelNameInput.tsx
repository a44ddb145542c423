import { useState, type KeyboardEvent } from 'react';

export interface ChannelNameInputProps {
  /** Read out by assistive technology. */
  label: string;
  placeholder?: string;
  initialValue?: string;
  onEnter: (text: string) => void;
  onEscape: () => void;
  onBlur: (text: string) => void;
}

/** The one-line field in which a channel is named or renamed; it takes the focus at once. */
export function ChannelNameInput({
  label,
  placeholder,
  initialValue = '',
  onEnter,
  onEscape,
  onBlur,
}: ChannelNameInputProps) {
  const [text, setText] = useState(initialValue);

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      onEnter(text);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onEscape();
    }
  };

  return (
    <input
      className="channel-name-input"
      value={text}
      onChange={(event) => setText(event.target.value)}
      onKeyDown={handleKeyDown}
      onBlur={() => onBlur(text)}
      onFocus={(event) => event.currentTarget.select()}
      placeholder={placeholder}
      aria-label={label}
      autoFocus
    />
  );
}
