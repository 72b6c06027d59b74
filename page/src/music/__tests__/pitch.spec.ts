import { describe, expect, it } from 'vitest'
import {
  fifthsToPitchClass,
  intervalBetween,
  isProperSubset,
  lowerByOctave,
  midiToNoteName,
  mod,
  notePitchClass,
  parseInterval,
  parseNoteName,
  pitchClassSetOf,
  transposeNote,
} from '../pitch'

describe('note names', () => {
  it.each([
    ['Db4', 'Db'],
    ['C-1', 'C'],
    ['F##', 'F##'],
    ['gx', 'G##'],
    ['bb', 'Bb'],
    ['C-', 'C'],
    ['e#5', 'E#'],
    ['H', ''],
    ['', ''],
    ['Cbx', ''],
    ['C#b', ''],
    ['Cx#', ''],
    ['b9sus', ''],
    ['C4 ', ''],
    ['#', ''],
  ])('notePitchClass(%j) is %j', (name, expected) => {
    expect(notePitchClass(name)).toBe(expected)
  })

  it.each([
    ['C', 0, 0],
    ['B#', 0, 12],
    ['Cb', 11, -7],
    ['E#', 5, 11],
    ['F', 5, -1],
    ['D#', 3, 9],
    ['Bb', 10, -2],
    ['Fb', 4, -8],
    ['Bbb', 9, -9],
    ['Ebb', 2, -10],
  ])('%s has chroma %i and fifths position %i', (name, chroma, fifths) => {
    expect(parseNoteName(name)).toMatchObject({ chroma, fifths })
  })

  it('reads the octave, with "-" for negative octaves', () => {
    expect(parseNoteName('A-1')?.octave).toBe(-1)
    expect(parseNoteName('A10')?.octave).toBe(10)
    expect(parseNoteName('A')?.octave).toBeNull()
  })

  it.each(['__proto__', 'constructor', 'toString', 'hasOwnProperty'])('treats %s as plain text', (text) => {
    expect(notePitchClass(text)).toBe('')
    expect(transposeNote(text, '3M')).toBe('')
  })
})

describe('intervals', () => {
  it.each([
    ['1P', 0, 0, 0],
    ['2M', 2, 2, -1],
    ['9M', 2, 2, 0],
    ['3m', 3, -3, 2],
    ['10m', 3, -3, 3],
    ['3M', 4, 4, -2],
    ['4P', 5, -1, 1],
    ['11P', 5, -1, 2],
    ['5d', 6, -6, 4],
    ['11A', 6, 6, -2],
    ['5P', 7, 1, 0],
    ['5A', 8, 8, -4],
    ['6m', 8, -4, 3],
    ['13m', 8, -4, 4],
    ['6M', 9, 3, -1],
    ['7d', 9, -9, 6],
    ['13M', 9, 3, 0],
    ['7m', 10, -2, 2],
    ['7M', 11, 5, -2],
    ['8P', 0, 0, 1],
    ['9m', 1, -5, 4],
    ['9A', 3, 9, -4],
    ['-7m', 10, 2, -2],
  ])('%s has chroma %i and coordinates (%i, %i)', (text, chroma, fifths, octaveCoord) => {
    const interval = parseInterval(text)!
    expect(interval.chroma).toBe(chroma)
    if (!interval.descending) expect(mod(interval.semitones, 12)).toBe(chroma)
    expect([interval.fifths, interval.octaveCoord]).toEqual([fifths, octaveCoord])
    expect(7 * fifths + 12 * octaveCoord).toBe(interval.semitones)
  })

  it.each(['', '0P', '3P', '5M', '5m', 'M3', '3AAAAA', '5ddddd', '3 M', '-', 'P'])('rejects %j', (text) => {
    expect(parseInterval(text)).toBeNull()
    expect(transposeNote('C', text)).toBe('')
  })

  it.each([
    ['C', 'E', '3M'],
    ['C', 'D', '2M'],
    ['C', 'G', '5P'],
    ['E', 'C', '6m'],
    ['C', 'G#', '5A'],
    ['C', 'Ab', '6m'],
    ['C', 'Fb', '4d'],
    ['D#', 'C', '7d'],
    ['C', 'B#', '7A'],
    ['C', 'Cb', '8d'],
    ['C', 'C', '1P'],
    ['F##', 'F##', '1P'],
    ['Bbb', 'Bbb', '1P'],
  ])('intervalBetween(%s, %s) is %s', (from, to, expected) => {
    expect(intervalBetween(from, to)).toBe(expected)
  })

  it.each([
    ['2M', '-7m'],
    ['6m', '-3M'],
    ['3M', '-6m'],
    ['4d', '-5A'],
    ['8d', '-1A'],
    ['7A', '7A'],
    ['bad', ''],
  ])('lowerByOctave(%s) is %j', (interval, expected) => {
    expect(lowerByOctave(interval)).toBe(expected)
  })
})

describe('transposeNote', () => {
  it.each([
    ['D#', '3M', 'F##'],
    ['C#', '3M', 'E#'],
    ['Cb', '3m', 'Ebb'],
    ['C', '13m', 'Ab'],
    ['E', '9A', 'F##'],
    ['Bb', '7d', 'Abb'],
    ['C', '-7m', 'D'],
    ['Fb', '5P', 'Cb'],
    ['Fb', '4P', 'Bbb'],
    ['C4', '5P', 'G'],
    ['H', '3M', ''],
    ['Cbx', '3M', ''],
    ['C', 'x', ''],
  ])('%s up %s is %j', (note, interval, expected) => {
    expect(transposeNote(note, interval)).toBe(expected)
  })

  it.each([
    [-15, 'Fbb'],
    [-9, 'Bbb'],
    [-8, 'Fb'],
    [-7, 'Cb'],
    [-2, 'Bb'],
    [-1, 'F'],
    [0, 'C'],
    [5, 'B'],
    [6, 'F#'],
    [13, 'F##'],
  ])('fifths position %i is written %s', (fifths, expected) => {
    expect(fifthsToPitchClass(fifths)).toBe(expected)
  })
})

describe('pitch-class sets', () => {
  it.each([
    [['C', 'E', 'G'], '100010010000', 2192],
    [[], '000000000000', 0],
    [['C', 'c', 'B#', 'H', 'Dbb'], '100000000000', 2048],
    [['B'], '000000000001', 1],
  ])('pitchClassSetOf(%j) is %s (%i)', (names, chroma, setNum) => {
    expect(pitchClassSetOf(names)).toEqual({ chroma, setNum })
  })

  it.each([
    [['C', 'E', 'G'], ['C', 'E'], true],
    [['C', 'E#'], ['F'], true],
    [['C', 'E', 'G'], ['C', 'E', 'G'], false],
    [['C', 'E', 'G#'], ['C', 'E', 'Ab'], false],
    [[], ['C'], false],
    [[], [], false],
    [['C', 'E'], [], true],
    [['C', 'E'], ['D'], false],
  ])('isProperSubset(%j, %j) is %s', (superset, candidate, expected) => {
    expect(isProperSubset(superset, candidate)).toBe(expected)
  })
})

describe('midiToNoteName', () => {
  it.each([
    [60, 'C4'],
    [61, 'Db4'],
    [45, 'A2'],
    [0, 'C-1'],
    [127, 'G9'],
    [11, 'B-1'],
    [-1, 'B-2'],
    [60.5, ''],
    [Number.NaN, ''],
  ])('%d is %j', (midi, expected) => {
    expect(midiToNoteName(midi)).toBe(expected)
  })
})
