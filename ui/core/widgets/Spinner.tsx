import './Spinner.css';

export interface SpinnerProps {
  size?: 'small' | 'large';
  /** Read out by assistive technology; never shown. */
  label?: string;
}

/** A turning ring in the current text colour, shown wherever something is awaited. */
export function Spinner({ size = 'small', label = 'Загрузка' }: SpinnerProps) {
  return <span className={`spinner spinner--${size}`} role="status" aria-label={label} />;
}
