import type { ReactNode } from 'react';

/** A tab's empty message: a title over a line, with an optional action below. */
export function EmptyState({
  title,
  text,
  children,
}: {
  title: string;
  text: string;
  children?: ReactNode;
}) {
  return (
    <div className="friends__empty">
      <p className="friends__empty-title">{title}</p>
      <p className="friends__empty-text">{text}</p>
      {children}
    </div>
  );
}
