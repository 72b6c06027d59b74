import { describe, expect, it } from 'vitest'
import { keepIfSame, sameItems } from '../sameList'

describe('sameItems', () => {
  it.each([
    [[], [], true],
    [[60, 64, 67], [60, 64, 67], true],
    [[60, 64, 67], [60, 64], false],
    [[60, 64, 67], [60, 64, 68], false],
    [[60, 64, 67], [67, 64, 60], false],
    [['C', 'E'], ['C', 'E'], true],
    [[{ name: 'Am', isComplete: true }], [{ name: 'Am', isComplete: true }], true],
    [[{ name: 'Am', isComplete: true }], [{ name: 'Am', isComplete: false }], false],
    [[{ name: 'Am', isComplete: true }], [{ name: 'Am', isComplete: true, extra: 1 }], false],
    [[{ name: 'Am' }], [null], false],
  ] as Array<[unknown[], unknown[], boolean]>)('%j and %j: %s', (a, b, same) => {
    expect(sameItems(a, b)).toBe(same)
    expect(sameItems(b, a)).toBe(same)
  })
})

describe('keepIfSame', () => {
  it('keeps the previous list while the items are the same, takes the new one otherwise', () => {
    const first = [60, 64, 67]
    expect(keepIfSame(undefined, first)).toBe(first)
    expect(keepIfSame(first, [60, 64, 67])).toBe(first)
    const changed = [60, 63, 67]
    expect(keepIfSame(first, changed)).toBe(changed)
  })
})
