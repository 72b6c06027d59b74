import { describe, expect, it } from 'vitest'
import { detectChords, rotateSetNum } from '../detect'

describe('detectChords', () => {
  it.each([
    [['C', 'E', 'G'], ['CM', 'Em#5/C']],
    [['E', 'G', 'C'], ['Em#5', 'CM/E']],
    [['A', 'D', 'F#', 'B', 'C'], ['D7add6/A']],
    [['C', 'E', 'G', 'B', 'D', 'A'], ['Cmaj13', 'CM7add13', 'D13sus4/C', 'Am11/C']],
    [['C', 'G'], ['C5']],
    [['G', 'C'], ['C5/G']],
    [['C', 'E'], []],
    [['C', 'D#', 'F#', 'A'], ['Cdim7', 'D#dim7/C', 'F#dim7/C', 'Adim7/C']],
    [['C', 'E', 'G#'], ['Caug', 'Eaug/C', 'G#aug/C']],
    [['C', 'F', 'G', 'A#', 'C#'], ['Cb9sus', 'C11b9', 'A#m69/C']],
  ])('%j gives %j', (names, expected) => {
    expect(detectChords(names)).toEqual(expected)
  })

  it.each([
    ['keeps the caller\u2019s spelling for root and bass', ['Eb', 'G', 'Bb'], ['EbM', 'Gm#5/Eb']],
    ['skips entries that are not note names', ['H', 'C', 'x', 'E', 'G'], ['CM', 'Em#5/C']],
    ['counts repeated classes once', ['C', 'G', 'C', 'B#'], ['C5']],
    ['names a class by its first spelling', ['C', 'Fb', 'E', 'G'], ['CM', 'Fbm#5/C']],
    ['reads lower case and octaves', ['c4', 'e4', 'g5'], ['CM', 'Em#5/C']],
  ])('%s', (_, names, expected) => {
    expect(detectChords(names)).toEqual(expected)
  })

  it.each([[[]], [['H', '']], [['C']], [['__proto__', 'constructor']]])('gives no names for %j', (names) => {
    expect(detectChords(names)).toEqual([])
  })

  it('rotates a set so that class r comes first', () => {
    // E, G, C turned left by 4 (E) is the minor-augmented set on C.
    expect(rotateSetNum(0b100010010000, 4).toString(2).padStart(12, '0')).toBe('100100001000')
    for (let r = 0; r < 12; r++) expect(rotateSetNum(rotateSetNum(2192, r), (12 - r) % 12)).toBe(2192)
  })
})
