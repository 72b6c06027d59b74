import { describe, expect, it } from 'vitest'
import {
  alternativesLimit,
  analyseChord,
  chordTypeOfQuality,
  dedupeAndLimit,
  EMPTY_ANALYSIS,
  formatRanges,
  individualNotesOf,
  inversionLabelOf,
  lowestNoteOf,
  octaveRangeOf,
  parseDetected,
  pitchClassesOf,
  subsetCandidates,
  summaryOf,
  type AnalysisSettings,
} from '../analysis'
import { allChordTypes, dictionaryChordTypes } from '../chordTypes'
import { normaliseQuality, SHARP_NAMES, toSharp } from '../naming'
import { isProperSubset, notePitchClass, transposeNote } from '../pitch'
import { SETTINGS_DEFAULTS } from '@/stores/settingsRecord'

const settings = (over: Partial<AnalysisSettings> = {}): AnalysisSettings => ({ ...SETTINGS_DEFAULTS, ...over })
const incomplete = (names: string) => names.split(', ').map((name) => ({ name, isComplete: false }))

describe('pitchClassesOf', () => {
  it.each([
    [[], [], ''],
    [[64, 60, 67, 72], ['C', 'E', 'G'], 'C'],
    [[72, 60, 48], ['C'], 'C'],
    [[100, 9, 20], ['A', 'G#', 'E'], 'A'],
    // A default sort would put 100 before 9.
    [[100, 9], ['A', 'E'], 'A'],
  ])('%j gives %j over %j', (notes, pitchClasses, bassNote) => {
    expect(pitchClassesOf(notes)).toEqual({ pitchClasses, bassNote })
  })

  it('leaves the caller\u2019s list as it was', () => {
    const notes = [67, 60, 64]
    pitchClassesOf(notes)
    expect(notes).toEqual([67, 60, 64])
  })
})

describe('analyseChord', () => {
  type Row = [string, number[], Partial<AnalysisSettings>, string, string, string, boolean, { name: string; isComplete: boolean }[], string]
  const rows: Row[] = [
    ['none', [], {}, '', '', '', false, [], ''],
    ['one note', [60], {}, 'C', '', '', false, [], ''],
    ['three Cs', [48, 60, 72], {}, 'C', '', '', false, [], 'Root \u00b7 C'],
    ['C major', [60, 64, 67], {}, 'C', 'maj', '', false, [], 'Root \u00b7 C'],
    ['E G C reads E min#5', [64, 67, 72], {}, 'E', 'min#5', '', false, [], 'Root \u00b7 E'],
    ['F5 over C', [60, 65], {}, 'F', '5', 'C', true, [], ''],
    ['C7 over E', [64, 67, 70, 72], {}, 'C', '7', 'E', true, [], '1st \u00b7 C'],
    ['C7 over E, inversions off', [64, 67, 70, 72], { showInversions: false }, 'C', '7', '', false, [], 'Root \u00b7 C'],
    ['C#7 over F', [65, 68, 71, 73], {}, 'C#', '7', 'F', true, [], '1st \u00b7 C#'],
    ['Db7 over F with flats', [65, 68, 71, 73], { enharmonic: 'flats' }, 'Db', '7', 'F', true, [], '1st \u00b7 Db'],
    ['the demonstration chord', [45, 50, 54, 59, 60], {}, 'D', '7add6', 'A', true, [], '2nd \u00b7 D'],
    ['C minor/major seventh', [60, 63, 67, 71], {}, 'C', 'min/ma7', '', false, [], 'Root \u00b7 C'],
    ['C b9sus', [60, 65, 67, 70, 73], {}, 'C', 'b9sus', '', false, [{ name: 'C11b9', isComplete: true }], 'Root \u00b7 C'],
    ['C maj7b6', [60, 64, 68, 71], {}, 'C', 'maj7b6', '', false, [{ name: 'Cmaj7#5', isComplete: true }], 'Root \u00b7 C'],
    ['C sus2 sus4', [60, 62, 65, 67], {}, 'C', 'sus2 sus4', '', false, [], 'Root \u00b7 C'],
    ['C E on the subset path', [60, 64], {}, 'C', 'maj', '', false,
      incomplete('Caug, Cmajb5, C7no5, C7, Cmaj7, C6, C7#5, C7b5, Cmaj7b6, C7b13'), ''],
    ['C E with three alternatives', [60, 64], { maxAlternatives: 3 }, 'C', 'maj', '', false, incomplete('Caug, Cmajb5, C7no5'), ''],
    ['C D F as D min7 over C', [60, 62, 65], {}, 'D', 'min7', 'C', true,
      incomplete('Dmin7b5/C, D4/C, Dmin7#5/C, Dmin9/C, D7#9/C, Dmin9#5/C, Dmin9b5/C, D7#5#9/C, Dmin7add11/C, Dmin11/C'),
      '3rd \u00b7 D'],
    ['four adjacent classes', [60, 61, 62, 63], {}, '\u2013', '', '', false, [], 'Root \u00b7 \u2013'],
  ]

  it.each(rows)('%s', (_, notes, over, rootNote, chordQuality, bassNote, isInversion, alternatives, label) => {
    const analysis = analyseChord(notes, settings(over))
    expect(analysis).toEqual({ rootNote, chordQuality, bassNote, isInversion, alternatives, noteCount: notes.length })
    expect(inversionLabelOf(analysis, settings(over).enharmonic)).toBe(label)
  })

  it('names the demonstration chord D7add6/A and derives its display values', () => {
    const notes = [45, 50, 54, 59, 60]
    const analysis = analyseChord(notes)
    expect(analysis.rootNote + analysis.chordQuality + '/' + analysis.bassNote).toBe('D7add6/A')
    const summary = summaryOf(notes)
    expect(individualNotesOf(summary, 'sharps')).toEqual(['A', 'D', 'F#', 'B', 'C'])
    expect(individualNotesOf(summary, 'flats')).toEqual(['A', 'D', 'Gb', 'B', 'C'])
    expect(lowestNoteOf(summary, 'sharps')).toBe('A')
    expect(octaveRangeOf(notes)).toBe('2\u20134')
  })

  it.each([
    ['no list', undefined],
    ['null', null],
    ['an empty list', []],
  ])('gives the shared empty record for %s', (_, notes) => {
    expect(analyseChord(notes as number[] | undefined)).toBe(EMPTY_ANALYSIS)
  })

  it('gives new records and lists otherwise', () => {
    const first = analyseChord([60, 64])
    first.alternatives.length = 0
    expect(analyseChord([60, 64]).alternatives).toHaveLength(10)
    expect(analyseChord([60])).not.toBe(EMPTY_ANALYSIS)
    expect(EMPTY_ANALYSIS.alternatives).toEqual([])
  })

  it('counts octave duplicates in noteCount', () => {
    expect(analyseChord([48, 60, 64, 67, 72]).noteCount).toBe(5)
  })

  it('spells roots, basses and alternatives with flats', () => {
    expect(analyseChord([61, 65, 68], settings({ enharmonic: 'flats' }))).toMatchObject({ rootNote: 'Db', chordQuality: 'maj' })
    expect(analyseChord([61, 66], settings({ enharmonic: 'flats' }))).toMatchObject({ rootNote: 'Gb', bassNote: 'Db' })
    const alternatives = analyseChord([61, 63, 66], settings({ enharmonic: 'flats' })).alternatives
    expect(alternatives).toHaveLength(10)
    expect(alternatives.every(({ name }) => name.startsWith('Eb') && name.endsWith('/Db'))).toBe(true)
  })

  it('drops the slash from subset alternatives when inversions are off', () => {
    const analysis = analyseChord([60, 62, 65], settings({ showInversions: false }))
    expect(analysis).toMatchObject({ rootNote: 'D', chordQuality: 'min7', bassNote: '', isInversion: false })
    expect(analysis.alternatives[0]).toEqual({ name: 'Dmin7b5', isComplete: false })
    expect(inversionLabelOf(analysis, 'sharps')).toBe('Root \u00b7 D')
  })

  it('names every set of two or three classes and none of eight or more', () => {
    for (let set = 1; set < 4096; set++) {
      const notes = SHARP_NAMES.map((_, chroma) => 60 + chroma).filter((_, chroma) => set & (1 << chroma))
      const { rootNote } = analyseChord(notes)
      if (notes.length >= 2 && notes.length <= 3) expect(rootNote).not.toBe('\u2013')
      if (notes.length >= 8) expect(rootNote).toBe('\u2013')
    }
    expect(analyseChord([60, 61, 62, 63]).rootNote).toBe('\u2013')
  })
})

describe('parseDetected', () => {
  it.each([
    ['CM', 'C', 'sharps', { root: 'C', quality: 'maj', bass: '', isInversion: false }],
    ['CM/E', 'E', 'sharps', { root: 'C', quality: 'maj', bass: 'E', isInversion: true }],
    ['C#m/ma7', 'C#', 'flats', { root: 'Db', quality: 'min/ma7', bass: '', isInversion: false }],
    ['Cm/ma7/G', 'G', 'sharps', { root: 'C', quality: 'min/ma7', bass: 'G', isInversion: true }],
    ['Cb9sus', 'C', 'sharps', { root: 'C', quality: 'b9sus', bass: '', isInversion: false }],
    ['A#m69/C', 'C', 'flats', { root: 'Bb', quality: 'min69', bass: 'C', isInversion: true }],
    ['G#aug/C', 'C', 'sharps', { root: 'G#', quality: 'aug', bass: 'C', isInversion: true }],
  ])('%s over %s with %s', (reading, bassClass, enharmonic, expected) => {
    expect(parseDetected(reading, bassClass, enharmonic)).toEqual(expected)
  })
})

describe('subsetCandidates', () => {
  it('ranks by missing tones, priority, root position, then alias length', () => {
    const ranked = subsetCandidates(['C', 'E'], 'C').slice(0, 6)
    expect(ranked.map((c) => [c.root, c.alias, c.missing, c.priority, c.isInversion])).toEqual([
      ['C', 'M', 1, 1, false],
      ['C', 'aug', 1, 5, false],
      ['E', 'aug', 1, 5, true],
      ['C', 'Mb5', 1, 50, false],
      ['E', 'm#5', 1, 50, true],
      ['C', '7no5', 1, 90, false],
    ])
  })

  it('prefers a common type over root position', () => {
    const ranked = subsetCandidates(['C', 'D', 'F'], 'C').slice(0, 4)
    expect(ranked.map((c) => [c.root, c.alias, c.priority, c.isInversion])).toEqual([
      ['D', 'm7', 10, true],
      ['D', 'm7b5', 12, true],
      ['C', 'sus24', 50, false],
      ['D', '4', 50, true],
    ])
  })

  it('keeps found order among full ties', () => {
    // C and F#: C7b5 and F#7b5 share the set, rank and alias length.
    const ties = subsetCandidates(['C', 'F#'], 'C').filter((c) => c.alias === '7b5')
    expect(ties.map((c) => c.root)).toEqual(['C', 'F#'])
  })

  it('gives nothing for classes no chord type holds', () => {
    expect(subsetCandidates(['C', 'C#', 'D', 'D#'], 'C')).toEqual([])
    expect(subsetCandidates([...SHARP_NAMES], 'C')).toEqual([])
  })

  it('tests the same sets as transposing every interval', () => {
    for (const root of SHARP_NAMES) {
      for (const other of SHARP_NAMES) {
        if (other === root) continue
        const classes = [root, other]
        const expected = allChordTypes().filter((type) =>
          isProperSubset(type.intervals.map((i) => toSharp(notePitchClass(transposeNote(root, i)))), classes),
        )
        const found = subsetCandidates(classes, root).filter((c) => c.root === root)
        expect(new Set(found.map((c) => c.alias))).toEqual(new Set(expected.map((t) => t.aliases[0])))
      }
    }
  })
})

describe('dedupeAndLimit', () => {
  const entries = [
    { name: 'A', isComplete: false },
    { name: 'B', isComplete: true },
    { name: 'A', isComplete: true },
    { name: 'C', isComplete: false },
  ]
  it.each([
    [10, ['A', 'B', 'C']],
    [2, ['A', 'B']],
    [0, []],
    [2.7, ['A', 'B']],
    [-1, []],
    [Number.NaN, ['A', 'B', 'C']],
    [Number.POSITIVE_INFINITY, ['A', 'B', 'C']],
    ['2' as unknown as number, ['A', 'B']],
    ['lots' as unknown as number, ['A', 'B', 'C']],
  ])('with max %s keeps %j', (max, names) => {
    const kept = dedupeAndLimit(entries, max)
    expect(kept.map((e) => e.name)).toEqual(names)
    expect(kept[0]?.isComplete ?? false).toBe(false)
  })

  it.each([
    [10, 10],
    [0, 0],
    [3.9, 3],
    [-5, 0],
    [Number.NaN, 10],
    [undefined, 10],
    [null, 10],
    ['7', 7],
    ['', 10],
  ])('alternativesLimit(%s) is %i', (value, expected) => {
    expect(alternativesLimit(value)).toBe(expected)
  })

  it('keeps no alternatives in the analysis with max 0', () => {
    expect(analyseChord([60, 64], settings({ maxAlternatives: 0 })).alternatives).toEqual([])
  })
})

describe('formatRanges and octaves', () => {
  it.each([
    [[], ''],
    [[4], '4'],
    [[3, 4], '3\u20134'],
    [[3, 4, 5], '3\u20135'],
    [[2, 4, 6], '2, 4, 6'],
    [[2, 3, 5, 6, 7], '2\u20133, 5\u20137'],
    [[-1, 0, 1, 9], '-1\u20131, 9'],
  ])('formatRanges(%j) is %j', (numbers, expected) => {
    expect(formatRanges(numbers)).toBe(expected)
  })

  it.each([
    [[48, 60, 72], '3\u20135'],
    [[36, 60, 84], '2, 4, 6'],
    [[60], '4'],
    [[], ''],
    [[0, 127], '-1, 9'],
    [[72, 61, 60], '4\u20135'],
  ])('octaveRangeOf(%j) is %j', (notes, expected) => {
    expect(octaveRangeOf(notes)).toBe(expected)
  })
})

describe('inversion labels', () => {
  it('maps every type\u2019s normalised first alias back to that type', () => {
    for (const type of dictionaryChordTypes()) {
      expect(chordTypeOfQuality(normaliseQuality(type.aliases[0]!))).toBe(type)
    }
  })

  it.each([
    // Qualities that are no dictionary alias still find their type.
    ['C min7b5 over F#', [66, 72, 75, 82], '2nd \u00b7 C'],
    ['C min/ma7 over Eb', [63, 67, 71, 72], '1st \u00b7 C'],
    ['C b9sus over F', [65, 67, 70, 72, 73], '1st \u00b7 C'],
    ['C maj9 with the ninth in the bass', [62, 64, 67, 71, 72], '4th \u00b7 C'],
    ['E minb6b9 over G', [55, 60, 64, 65], '1st \u00b7 E'],
  ])('%s', (_, notes, expected) => {
    expect(inversionLabelOf(analyseChord(notes), 'sharps')).toBe(expected)
  })

  it.each([
    ['fewer than three notes', { rootNote: 'C', chordQuality: '5', bassNote: 'G', isInversion: true, noteCount: 2 }],
    ['no root', { rootNote: '', chordQuality: '', bassNote: '', isInversion: false, noteCount: 3 }],
    ['an unknown quality', { rootNote: 'C', chordQuality: 'weird', bassNote: 'E', isInversion: true, noteCount: 3 }],
    ['a bass outside the chord', { rootNote: 'C', chordQuality: 'maj', bassNote: 'D', isInversion: true, noteCount: 3 }],
    ['the root in the bass', { rootNote: 'C', chordQuality: 'maj', bassNote: 'C', isInversion: true, noteCount: 3 }],
    ['a prototype name', { rootNote: 'C', chordQuality: '__proto__', bassNote: 'E', isInversion: true, noteCount: 3 }],
  ])('is empty for %s', (_, analysis) => {
    expect(inversionLabelOf({ ...analysis, alternatives: [] }, 'sharps')).toBe('')
  })

  it('spells the root with the current setting', () => {
    const analysis = analyseChord([65, 68, 71, 73])
    expect(inversionLabelOf(analysis, 'flats')).toBe('1st \u00b7 Db')
    expect(inversionLabelOf(analyseChord([61, 65, 68]), 'flats')).toBe('Root \u00b7 Db')
  })
})

describe('random held notes', () => {
  // A small seeded generator keeps failures reproducible.
  function random(seed: number) {
    return () => {
      seed = (seed + 0x6d2b79f5) | 0
      let t = Math.imul(seed ^ (seed >>> 15), 1 | seed)
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296
    }
  }

  it('never throws and gives a root or the empty record, unique alternatives within the limit', () => {
    const next = random(20240601)
    for (let run = 0; run < 3000; run++) {
      const size = Math.floor(next() ** 2 * 40)
      const notes = Array.from({ length: size }, () => Math.floor(next() * 128))
      const max = Math.floor(next() * 14) - 1
      const enharmonic = next() < 0.5 ? 'flats' : 'sharps'
      const analysis = analyseChord(notes, { enharmonic, showInversions: next() < 0.7, maxAlternatives: max })
      if (size === 0) {
        expect(analysis).toBe(EMPTY_ANALYSIS)
        continue
      }
      expect(analysis.rootNote).not.toBe('')
      expect(analysis.noteCount).toBe(size)
      const names = analysis.alternatives.map((a) => a.name)
      expect(new Set(names).size).toBe(names.length)
      expect(names.length).toBeLessThanOrEqual(Math.max(0, max))
      expect(() => inversionLabelOf(analysis, enharmonic)).not.toThrow()
      if (analysis.isInversion) expect(analysis.bassNote).not.toBe('')
    }
  })
})
