import { describe, expect, it } from 'vitest'
import { chordFromSymbol } from '../chord'

const EMPTY = { empty: true, tonic: '', symbol: '', aliases: [], intervals: [], notes: [] }

describe('chordFromSymbol', () => {
  it.each([
    ['C', 'C', 'C', '1P 3M 5P', 'C E G'],
    ['Cmajor', 'C', 'CM', '1P 3M 5P', 'C E G'],
    ['C2192', 'C', 'CM', '1P 3M 5P', 'C E G'],
    ['cmaj7', 'C', 'Cmaj7', '1P 3M 5P 7M', 'C E G B'],
    ['Cmaj7/E', 'C', 'Cmaj7/E', '3M 5P 7M 8P', 'E G B C'],
    ['C/D', 'C', 'C/D', '-7m 1P 3M 5P', 'D C E G'],
    ['C+/G#', 'C', 'C+/G#', '5A 8P 10M', 'G# C E'],
    ['C+/Ab', 'C', 'C+/Ab', '-3M 1P 3M 5A', 'Ab C E G#'],
    ['C/E/G', 'C', 'C/E', '3M 5P 8P', 'E G C'],
    ['C4', 'C', 'C4', '1P 4P 7m 10m', 'C F Bb Eb'],
    ['Cb9sus', 'Cb', 'Cb9sus', '1P 4P 5P 7m 9M', 'Cb Fb Gb Bbb Db'],
    ['Dx', 'D##', 'D##', '1P 3M 5P', 'D## F### A##'],
    ['D#M', 'D#', 'D#M', '1P 3M 5P', 'D# F## A#'],
    ['Cm/ma7', 'C', 'Cm/ma7', '1P 3m 5P 7M', 'C Eb G B'],
    ['Aug', '', 'aug', '1P 3M 5A', ''],
    ['M7/e', '', 'M7/E', '1P 3M 5P 7M', ''],
    ['dim', '', 'dim', '1P 3m 5d', ''],
    // A "-" after the root belongs to the type, so C- reads as C minor.
    ['C-', 'C', 'C-', '1P 3m 5P', 'C Eb G'],
    ['C-7', 'C', 'C-7', '1P 3m 5P 7m', 'C Eb G Bb'],
    ['C13', 'C', 'C13', '1P 3M 5P 7m 9M 13M', 'C E G Bb D A'],
    ['C7', 'C', 'C7', '1P 3M 5P 7m', 'C E G Bb'],
    ['C9/D', 'C', 'C9/D', '-7m 1P 3M 5P 7m 9M', 'D C E G Bb D'],
    ['C/C', 'C', 'C', '1P 3M 5P', 'C E G'],
    ['Cb6', 'Cb', 'Cb6', '1P 3M 5P 6M', 'Cb Eb Gb Ab'],
    ['b9sus', 'B', 'B9sus', '1P 4P 5P 7m 9M', 'B E F# A C#'],
    ['major', '', 'M', '1P 3M 5P', ''],
    ['C\u0394', 'C', 'C\u0394', '1P 3M 5P 7M', 'C E G B'],
    ['Fbm#5', 'Fb', 'Fbm#5', '1P 3m 5A', 'Fb Abb C'],
  ])('%s: tonic %j, symbol %s, intervals %s, notes %j', (text, tonic, symbol, intervals, notes) => {
    expect(chordFromSymbol(text)).toEqual({
      empty: false,
      tonic,
      symbol,
      aliases: expect.any(Array),
      intervals: intervals.split(' '),
      notes: notes === '' ? [] : notes.split(' '),
    })
  })

  it.each(['', 'Cm/ma7/E', 'Cxyz', 'C/', 'H7', 'C-1', '__proto__', 'constructor', 'toString', 'C__proto__', 'Cconstructor'])(
    '%j gives the empty chord',
    (text) => {
      expect(chordFromSymbol(text)).toEqual(EMPTY)
    },
  )

  it('hands out lists the dictionary does not share', () => {
    const chord = chordFromSymbol('Cmaj7')
    chord.aliases.push('x')
    chord.intervals.push('9M')
    expect(chordFromSymbol('Cmaj7').aliases).not.toContain('x')
    expect(chordFromSymbol('maj7').intervals).toEqual(['1P', '3M', '5P', '7M'])
  })
})
