import { describe, expect, it } from 'vitest'
import { normaliseSearch, useChordSearch } from '../useChordSearch'

describe('normaliseSearch', () => {
  it.each([
    ['  c maj 7  ', 'CM7'],
    ['c\tmaj\n7', 'CM7'],
    ['cminor/eb', 'Cm/Eb'],
    ['CMaj7', 'CM7'],
    ['AMINOR', 'Am'],
    ['caugmented', 'Caug'],
    ['Caug', 'Caug'],
    ['cdiminished7', 'Cdim7'],
    ['CDIM', 'Cdim'],
    ['CSUS4', 'Csus4'],
    ['Cdom7', 'C7'],
    ['Cmin7b5', 'Cm7b5'],
    ['F#major7', 'F#M7'],
    ['C6/9/e', 'C6/9/E'],
    ['C/', 'C'],
    ['Dm', 'Dm'],
    ['Bbdim7', 'Bbdim7'],
    ['Cm/maj7', 'Cm/Maj7'],
    ['h7', 'H7'],
    ['maj7', 'Maj7'],
    ['7', '7'],
    ['   ', ''],
    ['', ''],
  ])('%j gives %j', (typed, symbol) => {
    expect(normaliseSearch(typed)).toBe(symbol)
  })

  it('rewrites each word once, at the start of the rest only', () => {
    // "min" becomes "m"; the "maj" after it is not at the start, so it stays.
    expect(normaliseSearch('Cminmaj7')).toBe('Cmmaj7')
    expect(normaliseSearch('Cdomdom7')).toBe('Cdom7')
    expect(normaliseSearch('C7sus4')).toBe('C7sus4')
  })
})

describe('useChordSearch', () => {
  it('is one search for the whole page', () => {
    expect(useChordSearch()).toBe(useChordSearch())
  })

  it.each([
    ['', []],
    ['Cmaj7', ['C', 'E', 'G', 'B']],
    ['Dm', ['D', 'F', 'A']],
    ['Eb', ['D#', 'G', 'A#']],
    ['C/E', ['E', 'G', 'C']],
    ['G#', ['G#', 'C', 'D#']],
    ['bb m', ['A#', 'C#', 'F']],
    ['Cm/maj7', []],
    ['maj7', []],
    ['H7', []],
    ['7', []],
    ['Cxyz', []],
    // Names of the objects' own machinery are not chord types.
    ['constructor', []],
    ['Cconstructor', []],
    ['C__proto__', []],
    ['__proto__', []],
    ['CtoString', []],
    ['ChasOwnProperty', []],
  ])('%j marks %j', (typed, pitchClasses) => {
    const { searchQuery, hintPitchClasses } = useChordSearch()
    searchQuery.value = typed
    expect(hintPitchClasses.value).toEqual(pitchClasses)
  })

  it('clearing the field clears the marks', () => {
    const { searchQuery, hintPitchClasses } = useChordSearch()
    searchQuery.value = 'Cmaj7'
    expect(hintPitchClasses.value).not.toEqual([])
    searchQuery.value = ''
    expect(hintPitchClasses.value).toEqual([])
  })
})
