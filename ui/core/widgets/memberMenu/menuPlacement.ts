/** Room the member context menu keeps to the window's right edge. */
export const MENU_RIGHT_ROOM_PX = 210;
/** Room the menu keeps to the bottom edge; the volume control of voice views needs more. */
export const MENU_BOTTOM_ROOM_PX = 300;
/** Room to the bottom edge when the menu offers the volume control. */
export const MENU_BOTTOM_ROOM_WITH_VOLUME_PX = 400;

/**
 * The menu's top-left corner: at the pointer, but no further right than its room before the
 * right edge and no lower than its room above the bottom edge, and never off the window. A
 * menu taller than the room below that goes up as far as it must to end inside the window;
 * one taller than the window starts at its top (and scrolls).
 */
export function menuPosition(
  pointer: { x: number; y: number },
  window: { width: number; height: number },
  bottomRoom = MENU_BOTTOM_ROOM_PX,
  menuHeight = 0,
): { left: number; top: number } {
  const top = Math.min(pointer.y, window.height - bottomRoom, window.height - menuHeight);
  return {
    left: Math.max(0, Math.min(pointer.x, window.width - MENU_RIGHT_ROOM_PX)),
    top: Math.max(0, top),
  };
}
