/** How many times a new link may be used, in the order the choice lists them; 0 = no limit. */
export const LINK_USE_CHOICES: readonly { uses: number; label: string }[] = [
  { uses: 0, label: 'Без ограничений' },
  { uses: 1, label: '1 использование' },
  { uses: 10, label: '10 использований' },
  { uses: 50, label: '50 использований' },
];

/** The line under a shown link. */
export function linkUsesText(maxUses: number): string {
  const limit =
    maxUses > 0 ? `Можно использовать ${maxUses} раз` : 'Без ограничения по числу использований';
  return `${limit}. Любой, у кого есть ссылка, сможет вступить.`;
}
