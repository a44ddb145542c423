import { X } from 'lucide-react';
import type { ReactNode } from 'react';
import type { MessageRecord } from '../../core/store/records';
import { replySnippet } from '../chat/messageLayout';

function Banner({
  children,
  closeLabel,
  onClose,
}: {
  children: ReactNode;
  closeLabel: string;
  onClose(): void;
}) {
  return (
    <div className="composer-banner">
      <span className="composer-banner__text">{children}</span>
      <button
        type="button"
        className="composer-banner__close"
        aria-label={closeLabel}
        title={closeLabel}
        onClick={onClose}
      >
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
}

/** Who is being answered, by the name stored with the message, and the start of the text. */
export function ReplyBanner({ target, onClose }: { target: MessageRecord; onClose(): void }) {
  return (
    <Banner closeLabel="Отменить ответ" onClose={onClose}>
      В ответ на <strong>{target.name}:</strong>{' '}
      <span className="composer-banner__excerpt">{replySnippet(target.text)}</span>
    </Banner>
  );
}

export function EditBanner({ onClose }: { onClose(): void }) {
  return (
    <Banner closeLabel="Отменить редактирование" onClose={onClose}>
      Редактирование сообщения...
    </Banner>
  );
}
