import { Link } from 'lucide-react';
import { useState } from 'react';
import { JoinByLinkDialog } from './JoinByLinkDialog';

/** The home sidebar's entry that opens the join-by-link dialog. */
export function JoinByLinkEntry() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" className="home-entry" onClick={() => setOpen(true)}>
        <Link size={20} aria-hidden="true" />
        Вступить по ссылке
      </button>
      {open && <JoinByLinkDialog initialCode="" onClose={() => setOpen(false)} />}
    </>
  );
}
