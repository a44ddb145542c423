import type { MouseEvent, ReactNode } from 'react';
import { openOutsideHost } from '../host/pageFacilities';

/**
 * A link that opens outside the client: in the system's browser when the page runs inside the
 * desktop host, in a new tab otherwise. The page itself never navigates away.
 */
export function ExternalLink({
  url,
  className,
  children,
}: {
  url: string;
  className?: string;
  children: ReactNode;
}) {
  const open = (event: MouseEvent<HTMLAnchorElement>) => {
    if (openOutsideHost(url)) event.preventDefault();
  };
  return (
    <a className={className} href={url} target="_blank" rel="noopener noreferrer" onClick={open}>
      {children}
    </a>
  );
}
