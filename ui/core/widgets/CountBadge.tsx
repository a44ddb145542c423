import { badgeText } from './badgeText';
import './CountBadge.css';

/**
 * A red pill with a count, capped as `cap` followed by "+". `label` is read out in its place
 * when given.
 */
export function CountBadge({ count, cap, label }: { count: number; cap: number; label?: string }) {
  return (
    <span className="count-badge" aria-label={label}>
      {badgeText(count, cap)}
    </span>
  );
}
