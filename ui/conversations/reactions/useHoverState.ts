import { useMemo, useState, type FocusEvent } from 'react';

/**
 * Whether the pointer is over an element or the keyboard focus is inside it, with the
 * handlers the element takes to report it.
 */
export function useHoverState() {
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const handlers = useMemo(
    () => ({
      onMouseEnter: () => setHovered(true),
      onMouseLeave: () => setHovered(false),
      onFocus: () => setFocused(true),
      onBlur: (event: FocusEvent) => {
        if (!event.currentTarget.contains(event.relatedTarget)) setFocused(false);
      },
    }),
    [],
  );
  return { active: hovered || focused, handlers };
}
