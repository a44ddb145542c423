import { useCallback, useState, type ReactNode } from 'react';
import { Dialog } from './Dialog';

interface Question {
  text: string;
  answer(yes: boolean): void;
}

/**
 * A blocking yes/no question in the house dialog (the host's web view may not show the
 * browser's own confirm). Returns the dialog to render and `ask`, which resolves to the answer;
 * Escape or a click beside the dialog answers no.
 */
export function useConfirm(): [ReactNode, (text: string) => Promise<boolean>] {
  const [question, setQuestion] = useState<Question | null>(null);
  const ask = useCallback(
    (text: string) =>
      new Promise<boolean>((resolve) =>
        setQuestion({
          text,
          answer: (yes) => {
            setQuestion(null);
            resolve(yes);
          },
        }),
      ),
    [],
  );
  const dialog = question && (
    <Dialog title="Подтверждение" onClose={() => question.answer(false)}>
      <p className="dialog__text">{question.text}</p>
      <div className="dialog__buttons">
        <button type="button" className="dialog__button" onClick={() => question.answer(false)}>
          Отмена
        </button>
        <button
          type="button"
          className="dialog__button dialog__button--danger"
          autoFocus
          onClick={() => question.answer(true)}
        >
          Да
        </button>
      </div>
    </Dialog>
  );
  return [dialog, ask];
}
