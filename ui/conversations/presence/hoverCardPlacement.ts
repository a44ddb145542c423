export const HOVER_CARD_WIDTH = 260;
export const HOVER_CARD_HEIGHT = 190;
/** Distance between the trigger and the card. */
const TRIGGER_GAP = 12;
/** How close the card may come to the window's right and bottom edges. */
const FAR_EDGE_MARGIN = 8;
/** How close the card may come to the window's left and top edges; this rule wins. */
const NEAR_EDGE_MARGIN = 4;

export interface TriggerBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/**
 * Where the hover card goes: right of the trigger and level with its top, flipped to the left
 * or up to end level with the trigger's bottom when it would come too close to the window's
 * edge, then kept inside the window.
 */
export function hoverCardPosition(
  trigger: TriggerBox,
  window: { width: number; height: number },
): { left: number; top: number } {
  const maxLeft = window.width - FAR_EDGE_MARGIN - HOVER_CARD_WIDTH;
  const maxTop = window.height - FAR_EDGE_MARGIN - HOVER_CARD_HEIGHT;
  let left = trigger.right + TRIGGER_GAP;
  if (left > maxLeft) left = trigger.left - TRIGGER_GAP - HOVER_CARD_WIDTH;
  let top = trigger.top;
  if (top > maxTop) top = trigger.bottom - HOVER_CARD_HEIGHT;
  return {
    left: Math.max(NEAR_EDGE_MARGIN, Math.min(left, maxLeft)),
    top: Math.max(NEAR_EDGE_MARGIN, Math.min(top, maxTop)),
  };
}
