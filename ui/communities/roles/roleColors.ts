/** The colours offered for a nickname, in their order. */
export const NICK_PALETTE = [
  '#5865F2',
  '#57F287',
  '#FEE75C',
  '#F47B67',
  '#EB459E',
  '#ED4245',
  '#9B59B6',
  '#1ABC9C',
  '#E67E22',
  '#F1C40F',
  '#3498DB',
  '#95A5A6',
  '#E91E63',
  '#00BCD4',
  '#8BC34A',
  '#FF9800',
] as const;

/** The colour a new role starts with, and a colour picker that has nothing better to show. */
export const DEFAULT_ROLE_COLOR = '#5865F2';

const ROLE_WITHOUT_COLOR = '#8b8b8b';

const HEX_COLOR = /^#[0-9a-f]{6}$/i;

/** The dot drawn for a role: its colour, or grey when it has none. */
export function roleDotColor(color: string): string {
  return color || ROLE_WITHOUT_COLOR;
}

/** Where a colour picker starts: the colour when a colour input can hold it, else the default. */
export function pickerStart(color: string): string {
  return HEX_COLOR.test(color) ? color : DEFAULT_ROLE_COLOR;
}
