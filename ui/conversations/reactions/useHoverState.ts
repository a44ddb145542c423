import { useMemo, useState, type FocusEvent } from 'react';

/** Focus inside the element itself that the user moved there with the keyboard. */
function keyboardFocusWithin(event: FocusEvent): boolean {
  const target = event.target as Element;
  // Events from a portal (a picker the element opened) bubble here too; they do not count.
  return event.currentTarget.contains(target) && target.matches(':focus-visible');
}

/**
 * Whether the pointer is over an element or keyboard focus is inside it, with the handlers
 * the element takes to report it.
 */
export function useHoverState() {
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const handlers = useMemo(
    () => ({
      onMouseEnter: () => setHovered(true),
      onMouseLeave: () => setHovered(false),
      onFocus: (event: FocusEvent) => setFocused(keyboardFocusWithin(event)),
      onBlur: (event: FocusEvent) => {
        if (!event.currentTarget.contains(event.relatedTarget)) setFocused(false);
      },
    }),
    [],
  );
  return { active: hovered || focused, handlers };
}
