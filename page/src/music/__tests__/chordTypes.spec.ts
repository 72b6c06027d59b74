import { describe, expect, it } from 'vitest'
import { allChordTypes, chordTypeKeys, chordTypes, dictionaryChordTypes, getChordType } from '../chordTypes'

const rows = dictionaryChordTypes()
const row = (n: number) => rows[n - 1]!

describe('dictionary integrity', () => {
  it('has the expected counts', () => {
    expect(chordTypes()).toHaveLength(106)
    expect(rows.flatMap((t) => t.intervals)).toHaveLength(515)
    expect(rows.filter((t) => t.name !== '')).toHaveLength(36)
    expect(rows.flatMap((t) => t.aliases)).toHaveLength(214)
    expect(new Set(rows.map((t) => t.setNum)).size).toBe(100)
    expect(chordTypeKeys()).toHaveLength(450)
  })

  it('keeps the empty alias of row 1 between "^" and "maj"', () => {
    expect(chordTypes()[0]![2]).toBe('M ^  maj')
    expect(row(1).aliases).toEqual(['M', '^', '', 'maj'])
    expect(getChordType('').name).toBe('major')
  })

  it('writes the symbols with their own code points', () => {
    expect(row(2).aliases[1]!.codePointAt(0)).toBe(0x0394)
    expect(row(17).aliases[1]!.codePointAt(0)).toBe(0x00b0)
    expect(row(19).aliases[1]!.codePointAt(0)).toBe(0x00f8)
    expect(getChordType('\u0394').name).toBe('major seventh')
    expect(getChordType('\u2206').empty).toBe(true) // the INCREMENT sign is a lookalike, not a key
  })

  it('starts every row with "1P" and numbers ascending', () => {
    for (const type of rows) {
      expect(type.intervals[0]).toBe('1P')
      const numbers = type.intervals.map((i) => parseInt(i, 10))
      expect([...numbers].sort((a, b) => a - b)).toEqual(numbers)
    }
  })

  it('finds every name and every alias in its own row', () => {
    for (const type of rows) {
      if (type.name !== '') expect(getChordType(type.name)).toEqual(type)
      for (const alias of type.aliases) expect(getChordType(alias)).toEqual(type)
    }
  })

  it.each([
    [2709, 4, 48],
    [2185, 7, 35],
    [2642, 30, 102],
    [3154, 31, 106],
    [2186, 39, 80],
    [2698, 41, 83],
  ])('set %i is shared by rows %i and %i; the later owns its keys', (setNum, earlier, later) => {
    expect(row(earlier).setNum).toBe(setNum)
    expect(row(later).setNum).toBe(setNum)
    expect(getChordType(String(setNum))).toEqual(row(later))
    expect(getChordType(row(later).chroma)).toEqual(row(later))
    const ordered = allChordTypes()
    expect(ordered.indexOf(row(earlier))).toBe(ordered.indexOf(row(later)) - 1)
  })

  it('orders the list by set number, ties in dictionary order', () => {
    const ordered = allChordTypes()
    expect(ordered).toHaveLength(106)
    expect(ordered.slice(0, 5)).toEqual([row(32), row(97), row(99), row(27), row(100)])
    expect(ordered.slice(-4)).toEqual([row(66), row(67), row(95), row(70)])
    expect(ordered[0]!.setNum).toBe(2064)
    expect(ordered.at(-1)!.setNum).toBe(3474)
  })
})

describe('getChordType', () => {
  it.each([
    ['', 1],
    ['major', 1],
    ['2192', 1],
    ['100010010000', 1],
    ['2709', 48],
    ['maj13', 4],
    ['maj7', 2],
    ['Maj7', 2],
    ['-', 9],
    ['phryg', 31],
  ])('%j gives row %i', (key, n) => {
    expect(getChordType(key)).toEqual(row(n))
  })

  it.each(['MAJ7', 'Major', ' ', 'maj7 ', '__proto__', 'constructor', 'toString', 'hasOwnProperty', 'valueOf'])(
    '%j gives the empty chord type',
    (key) => {
      expect(getChordType(key)).toEqual({
        name: '',
        aliases: [],
        intervals: [],
        chroma: '000000000000',
        setNum: 0,
        empty: true,
      })
    },
  )

  it('gives the caller its own lists', () => {
    const type = getChordType('maj7') as unknown as { aliases: string[]; intervals: string[] }
    type.aliases.push('x')
    type.intervals.length = 0
    expect(getChordType('maj7').intervals).toEqual(['1P', '3M', '5P', '7M'])
    expect(getChordType('x').empty).toBe(true)
    const empty = getChordType('nothing') as unknown as { aliases: string[] }
    empty.aliases.push('y')
    expect(getChordType('nothing').aliases).toEqual([])
  })

  it('gives new lists from allChordTypes and chordTypes, over types that cannot change', () => {
    const list = allChordTypes()
    list.reverse()
    expect(allChordTypes()[0]).toEqual(row(32))
    expect(() => (list[0]!.intervals as string[]).push('9M')).toThrow()
    const dictionary = chordTypes()
    dictionary.length = 0
    expect(chordTypes()).toHaveLength(106)
  })
})
