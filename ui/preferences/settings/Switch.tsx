export interface SwitchProps {
  checked: boolean;
  /** The switch's name for assistive technology: the row's title. */
  label: string;
  onChange?(checked: boolean): void;
  disabled?: boolean;
}

/** A pill-shaped toggle whose knob sits right and coloured when on; a click flips it. */
export function Switch({ checked, label, onChange, disabled = false }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      className="settings-switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      onClick={() => onChange?.(!checked)}
    >
      <span className="settings-switch__knob" />
    </button>
  );
}

/** A titled row with its description and a switch at the end. */
export function SwitchRow({
  title,
  description,
  ...props
}: Omit<SwitchProps, 'label'> & { title: string; description: string }) {
  return (
    <div className="settings-row">
      <div className="settings-row__text">
        <span className="settings-row__title">{title}</span>
        <span className="settings-row__description">{description}</span>
      </div>
      <Switch label={title} {...props} />
    </div>
  );
}
