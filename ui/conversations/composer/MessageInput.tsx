import { useState, type FormEvent } from 'react';
import './MessageInput.css';

/** The longest message the input takes. */
export const MAX_MESSAGE_LENGTH = 500;

/**
 * One line to write a message: Enter sends the trimmed text. The text stays in the input
 * when it could not be sent, so nothing typed is lost.
 */
export function MessageInput({ onSend }: { onSend(text: string): boolean }) {
  const [text, setText] = useState('');
  const trimmed = text.trim();

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (trimmed && onSend(trimmed)) setText('');
  };

  return (
    <form className="message-input" onSubmit={submit}>
      <input
        className="message-input__field"
        value={text}
        maxLength={MAX_MESSAGE_LENGTH}
        placeholder="Написать..."
        aria-label="Сообщение"
        onChange={(event) => setText(event.target.value)}
      />
      {trimmed && (
        <button type="submit" className="message-input__send" aria-label="Отправить">
          ➤
        </button>
      )}
    </form>
  );
}
