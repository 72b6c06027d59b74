import { describe, expect, it } from 'vitest'
import { dictionaryChordTypes } from '../chordTypes'
import { normaliseQuality, QUALITY_NAMES, qualityName, spell, toFlat, toSharp } from '../naming'

describe('spelling', () => {
  it.each([
    ['C', 'C'],
    ['C#', 'C#'],
    ['Db', 'C#'],
    ['Eb', 'D#'],
    ['Gb', 'F#'],
    ['Ab', 'G#'],
    ['Bb', 'A#'],
    ['Cb', 'B'],
    ['Fb', 'E'],
    ['E#', 'F'],
    ['B#', 'C'],
    ['F##', 'G'],
    ['Ebb', 'D'],
    ['Bbb', 'A'],
    ['F###', 'G#'],
    ['', ''],
    ['\u2013', '\u2013'],
    ['c#', 'c#'],
    ['C4', 'C4'],
    ['C#b', 'C#b'],
    ['Cx', 'Cx'],
    ['__proto__', '__proto__'],
  ])('toSharp(%j) is %j', (name, expected) => {
    expect(toSharp(name)).toBe(expected)
  })

  it.each([
    ['C#', 'Db'],
    ['D#', 'Eb'],
    ['F#', 'Gb'],
    ['G#', 'Ab'],
    ['A#', 'Bb'],
    ['E', 'E'],
    ['E#', 'E#'],
    ['Db', 'Db'],
    ['', ''],
    ['constructor', 'constructor'],
  ])('toFlat(%j) is %j', (name, expected) => {
    expect(toFlat(name)).toBe(expected)
  })

  it.each([
    ['Db', 'sharps', 'C#'],
    ['C#', 'flats', 'Db'],
    ['E#', 'flats', 'F'],
    ['B#', 'flats', 'C'],
    ['Ebb', 'flats', 'D'],
    ['A#', 'FLATS', 'A#'],
    ['A#', 'anything', 'A#'],
    ['', 'flats', ''],
    ['\u2013', 'flats', '\u2013'],
  ])('spell(%j, %j) is %j', (name, enharmonic, expected) => {
    expect(spell(name, enharmonic)).toBe(expected)
  })
})

describe('normaliseQuality', () => {
  it.each([
    ['M', 'maj'],
    ['m', 'min'],
    ['', 'maj'],
    ['m7', 'min7'],
    ['m7b5', 'min7b5'],
    ['mMaj7b6', 'minMaj7b6'],
    ['m/ma7', 'min/ma7'],
    ['mi7', 'mi7'],
    ['maj7', 'maj7'],
    ['madd9', 'minadd9'],
    ['madd4', 'minadd4'],
    ['Maj13', 'maj13'],
    ['M7', 'maj7'],
    ['M7b5', 'maj7b5'],
    ['M#5add9', 'maj#5add9'],
    ['Madd9', 'add9'],
    ['Maddb9', 'addb9'],
    ['sus24', 'sus2 sus4'],
    ['sus24sus24', 'sus2 sus4sus24'],
    ['7', '7'],
    ['b9sus', 'b9sus'],
    ['o7M7', 'o7M7'],
    ['maj', 'maj'],
  ])('%j gives %j', (alias, expected) => {
    expect(normaliseQuality(alias)).toBe(expected)
  })

  it('gives 106 distinct qualities from the first aliases, each named in the table', () => {
    const qualities = dictionaryChordTypes().map((type) => normaliseQuality(type.aliases[0]!))
    expect(new Set(qualities).size).toBe(106)
    expect(qualities.filter((q) => !QUALITY_NAMES.has(q))).toEqual([])
    const extra = [...QUALITY_NAMES.keys()].filter((key) => !qualities.includes(key))
    expect(extra.sort()).toEqual(['min/maj7', 'minM7', 'minMaj7', 'minMaj9'])
    expect(QUALITY_NAMES.size).toBe(110)
  })
})

describe('qualityName', () => {
  it.each([
    ['', ''],
    ['maj', 'Major'],
    ['min7b5', 'Half-diminished'],
    ['min/ma7', 'Minor/Major 7th'],
    ['min#5', 'Minor #5'],
    ['b9sus', 'Phrygian'],
    ['7add6', 'Dominant 7th add6'],
    ['sus2 sus4', 'Suspended 2nd/4th'],
    ['maj7add9', 'Major 7th Add 9'],
    ['7add9,11', 'Dominant 7th Add 9, Add 11'],
    ['madd9', 'Minor Add 9'],
    ['M7add9', 'Major 7th Add 9'],
    ['xyzadd9', 'xyz Add 9'],
    ['add9', 'Add 9'],
    ['add11', 'add11'],
    ['maj7add', 'maj7add'],
    ['maj7addx', 'maj7addx'],
    ['nothing', 'nothing'],
    ['__proto__', '__proto__'],
    ['constructor', 'constructor'],
    ['toStringadd9', 'toString Add 9'],
  ])('%j is named %j', (quality, expected) => {
    expect(qualityName(quality)).toBe(expected)
  })
})
