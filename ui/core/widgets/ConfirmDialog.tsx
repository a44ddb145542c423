import { useCallback, useState, type ReactNode } from 'react';
import { Dialog } from './Dialog';

interface Shown {
  text: string;
  answer(yes: boolean): void;
}

/**
 * One blocking message at a time in the house dialog (the host's web view may not show the
 * browser's own confirm or alert): the message to render, and `show`, which resolves to the
 * answer once it is given. Escape or a click beside the dialog answers no.
 */
function useBlockingMessage(
  draw: (shown: Shown) => ReactNode,
): [ReactNode, (text: string) => Promise<boolean>] {
  const [shown, setShown] = useState<Shown | null>(null);
  const show = useCallback(
    (text: string) =>
      new Promise<boolean>((resolve) =>
        setShown({
          text,
          answer: (yes) => {
            setShown(null);
            resolve(yes);
          },
        }),
      ),
    [],
  );
  return [shown && draw(shown), show];
}

/** A blocking yes/no question: `ask` resolves to true only when it is answered yes. */
export function useConfirm(): [ReactNode, (text: string) => Promise<boolean>] {
  return useBlockingMessage(({ text, answer }) => (
    <Dialog title="Подтверждение" onClose={() => answer(false)}>
      <p className="dialog__text">{text}</p>
      <div className="dialog__buttons">
        <button type="button" className="dialog__button" onClick={() => answer(false)}>
          Отмена
        </button>
        <button
          type="button"
          className="dialog__button dialog__button--danger"
          autoFocus
          onClick={() => answer(true)}
        >
          Да
        </button>
      </div>
    </Dialog>
  ));
}

/** A blocking notice with a single button, titled by what the user tried to do. */
export function useNotice(title: string): [ReactNode, (text: string) => Promise<void>] {
  const [dialog, show] = useBlockingMessage(({ text, answer }) => (
    <Dialog title={title} onClose={() => answer(false)}>
      <p className="dialog__text">{text}</p>
      <div className="dialog__buttons">
        <button
          type="button"
          className="dialog__button dialog__button--primary"
          autoFocus
          onClick={() => answer(true)}
        >
          Понятно
        </button>
      </div>
    </Dialog>
  ));
  const tell = useCallback((text: string) => show(text).then(() => undefined), [show]);
  return [dialog, tell];
}
