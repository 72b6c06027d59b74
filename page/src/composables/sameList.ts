/**
 * Whether two lists hold the same items in the same order; items that are
 * plain records are compared field by field, one level deep.
 */
export function sameItems<T>(a: readonly T[], b: readonly T[]): boolean {
  if (a === b) return true
  if (a.length !== b.length) return false
  for (let i = 0; i < a.length; i++) {
    const x = a[i]
    const y = b[i]
    if (Object.is(x, y)) continue
    if (typeof x !== 'object' || typeof y !== 'object' || x === null || y === null) return false
    const keys = Object.keys(x)
    if (keys.length !== Object.keys(y).length) return false
    for (const key of keys) {
      if (!Object.is((x as Record<string, unknown>)[key], (y as Record<string, unknown>)[key])) return false
    }
  }
  return true
}

/**
 * The list to pass on: the previous one while the new one holds the same
 * items. The plug-in resends the held notes every 33 ms and every list made
 * from them is new each time; keeping the old one when nothing differs lets
 * everything that shows it skip its update, since Vue passes a computed
 * value on only when it is not the same as before.
 */
export function keepIfSame<T>(previous: readonly T[] | undefined, next: readonly T[]): readonly T[] {
  return previous !== undefined && sameItems(previous, next) ? previous : next
}
