/** The Zephro mark: a rounded tile with a wind-swept "Z". */
export function ProductMark() {
  return (
    <svg className="product-mark" viewBox="0 0 64 64" width="64" height="64" aria-hidden="true">
      <defs>
        <linearGradient id="product-mark-fill" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" className="product-mark__stop-start" />
          <stop offset="1" className="product-mark__stop-end" />
        </linearGradient>
      </defs>
      <rect width="64" height="64" rx="18" fill="url(#product-mark-fill)" />
      <path
        className="product-mark__glyph"
        d="M19 19h26l-19 26h19"
        fill="none"
        strokeWidth="6"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
      <path
        className="product-mark__glyph product-mark__glyph--faint"
        d="M13 32h10M41 32h10"
        fill="none"
        strokeWidth="3"
        strokeLinecap="round"
      />
    </svg>
  );
}
