import type { ReactNode } from 'react';

export interface ChoiceCardProps {
  title: string;
  description?: string;
  selected: boolean;
  /** The mark the selected card carries. */
  selectedMark: string;
  onChoose(): void;
}

/** One of a few exclusive choices, drawn as a card; the chosen one is outlined and marked. */
export function ChoiceCard({
  title,
  description,
  selected,
  selectedMark,
  onChoose,
}: ChoiceCardProps) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={selected}
      className="settings-card"
      onClick={onChoose}
    >
      <span className="settings-card__title">{title}</span>
      {description && <span className="settings-card__description">{description}</span>}
      {selected && <span className="settings-card__mark">{selectedMark}</span>}
    </button>
  );
}

/** A titled section of cards of which exactly one is chosen. */
export function ChoiceGroup({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="settings-cards" role="radiogroup" aria-label={label}>
      {children}
    </div>
  );
}
