// The chord-type dictionary: 106 rows of intervals, name and aliases, a
// lookup from every name, alias, set number and chroma text to its type,
// and the same types ordered by set number.

import { intervalsSetNum, setNumToChroma } from './pitch'

export interface ChordType {
  readonly name: string
  readonly aliases: readonly string[]
  readonly intervals: readonly string[]
  readonly chroma: string
  readonly setNum: number
  readonly empty: boolean
}

/** One dictionary row: intervals, name, aliases (texts split at every single blank). */
export type ChordTypeRow = readonly [intervals: string, name: string, aliases: string]

// Row 1 has two blanks between "^" and "maj": its empty alias makes a bare
// root read as a major chord. "Δ" is U+0394, "°" U+00B0 and "ø" U+00F8.
const ROWS: readonly ChordTypeRow[] = Object.freeze(
  (
    [
      ['1P 3M 5P', 'major', 'M ^  maj'],
      ['1P 3M 5P 7M', 'major seventh', 'maj7 \u0394 ma7 M7 Maj7 ^7'],
      ['1P 3M 5P 7M 9M', 'major ninth', 'maj9 \u03949 ^9'],
      ['1P 3M 5P 7M 9M 13M', 'major thirteenth', 'maj13 Maj13 ^13'],
      ['1P 3M 5P 6M', 'sixth', '6 add6 add13 M6'],
      ['1P 3M 5P 6M 9M', 'sixth added ninth', '6add9 6/9 69 M69'],
      ['1P 3M 6m 7M', 'major seventh flat sixth', 'M7b6 ^7b6'],
      ['1P 3M 5P 7M 11A', 'major seventh sharp eleventh', 'maj#4 \u0394#4 \u0394#11 M7#11 ^7#11 maj7#11'],
      ['1P 3m 5P', 'minor', 'm min -'],
      ['1P 3m 5P 7m', 'minor seventh', 'm7 min7 mi7 -7'],
      ['1P 3m 5P 7M', 'minor/major seventh', 'm/ma7 m/maj7 mM7 mMaj7 m/M7 -\u03947 m\u0394 -^7 -maj7'],
      ['1P 3m 5P 6M', 'minor sixth', 'm6 -6'],
      ['1P 3m 5P 7m 9M', 'minor ninth', 'm9 -9'],
      ['1P 3m 5P 7M 9M', 'minor/major ninth', 'mM9 mMaj9 -^9'],
      ['1P 3m 5P 7m 9M 11P', 'minor eleventh', 'm11 -11'],
      ['1P 3m 5P 7m 9M 13M', 'minor thirteenth', 'm13 -13'],
      ['1P 3m 5d', 'diminished', 'dim \u00b0 o'],
      ['1P 3m 5d 7d', 'diminished seventh', 'dim7 \u00b07 o7'],
      ['1P 3m 5d 7m', 'half-diminished', 'm7b5 \u00f8 -7b5 h7 h'],
      ['1P 3M 5P 7m', 'dominant seventh', '7 dom'],
      ['1P 3M 5P 7m 9M', 'dominant ninth', '9'],
      ['1P 3M 5P 7m 9M 13M', 'dominant thirteenth', '13'],
      ['1P 3M 5P 7m 11A', 'lydian dominant seventh', '7#11 7#4'],
      ['1P 3M 5P 7m 9m', 'dominant flat ninth', '7b9'],
      ['1P 3M 5P 7m 9A', 'dominant sharp ninth', '7#9'],
      ['1P 3M 7m 9m', 'altered', 'alt7'],
      ['1P 4P 5P', 'suspended fourth', 'sus4 sus'],
      ['1P 2M 5P', 'suspended second', 'sus2'],
      ['1P 4P 5P 7m', 'suspended fourth seventh', '7sus4 7sus'],
      ['1P 5P 7m 9M 11P', 'eleventh', '11'],
      ['1P 4P 5P 7m 9m', 'suspended fourth flat ninth', 'b9sus phryg 7b9sus 7b9sus4'],
      ['1P 5P', 'fifth', '5'],
      ['1P 3M 5A', 'augmented', 'aug + +5 ^#5'],
      ['1P 3m 5A', 'minor augmented', 'm#5 -#5 m+'],
      ['1P 3M 5A 7M', 'augmented seventh', 'maj7#5 maj7+5 +maj7 ^7#5'],
      ['1P 3M 5P 7M 9M 11A', 'major sharp eleventh (lydian)', 'maj9#11 \u03949#11 ^9#11'],
      ['1P 2M 4P 5P', '', 'sus24 sus4add9'],
      ['1P 3M 5A 7M 9M', '', 'maj9#5 Maj9#5'],
      ['1P 3M 5A 7m', '', '7#5 +7 7+ 7aug aug7'],
      ['1P 3M 5A 7m 9A', '', '7#5#9 7#9#5 7alt'],
      ['1P 3M 5A 7m 9M', '', '9#5 9+'],
      ['1P 3M 5A 7m 9M 11A', '', '9#5#11'],
      ['1P 3M 5A 7m 9m', '', '7#5b9 7b9#5'],
      ['1P 3M 5A 7m 9m 11A', '', '7#5b9#11'],
      ['1P 3M 5A 9A', '', '+add#9'],
      ['1P 3M 5A 9M', '', 'M#5add9 +add9'],
      ['1P 3M 5P 6M 11A', '', 'M6#11 M6b5 6#11 6b5'],
      ['1P 3M 5P 6M 7M 9M', '', 'M7add13'],
      ['1P 3M 5P 6M 9M 11A', '', '69#11'],
      ['1P 3m 5P 6M 9M', '', 'm69 -69'],
      ['1P 3M 5P 6m 7m', '', '7b6'],
      ['1P 3M 5P 7M 9A 11A', '', 'maj7#9#11'],
      ['1P 3M 5P 7M 9M 11A 13M', '', 'M13#11 maj13#11 M13+4 M13#4'],
      ['1P 3M 5P 7M 9m', '', 'M7b9'],
      ['1P 3M 5P 7m 11A 13m', '', '7#11b13 7b5b13'],
      ['1P 3M 5P 7m 13M', '', '7add6 67 7add13'],
      ['1P 3M 5P 7m 9A 11A', '', '7#9#11 7b5#9 7#9b5'],
      ['1P 3M 5P 7m 9A 11A 13M', '', '13#9#11'],
      ['1P 3M 5P 7m 9A 11A 13m', '', '7#9#11b13'],
      ['1P 3M 5P 7m 9A 13M', '', '13#9'],
      ['1P 3M 5P 7m 9A 13m', '', '7#9b13'],
      ['1P 3M 5P 7m 9M 11A', '', '9#11 9+4 9#4'],
      ['1P 3M 5P 7m 9M 11A 13M', '', '13#11 13+4 13#4'],
      ['1P 3M 5P 7m 9M 11A 13m', '', '9#11b13 9b5b13'],
      ['1P 3M 5P 7m 9m 11A', '', '7b9#11 7b5b9 7b9b5'],
      ['1P 3M 5P 7m 9m 11A 13M', '', '13b9#11'],
      ['1P 3M 5P 7m 9m 11A 13m', '', '7b9b13#11 7b9#11b13 7b5b9b13'],
      ['1P 3M 5P 7m 9m 13M', '', '13b9'],
      ['1P 3M 5P 7m 9m 13m', '', '7b9b13'],
      ['1P 3M 5P 7m 9m 9A', '', '7b9#9'],
      ['1P 3M 5P 9M', '', 'Madd9 2 add9 add2'],
      ['1P 3M 5P 9m', '', 'Maddb9'],
      ['1P 3M 5d', '', 'Mb5'],
      ['1P 3M 5d 6M 7m 9M', '', '13b5'],
      ['1P 3M 5d 7M', '', 'M7b5'],
      ['1P 3M 5d 7M 9M', '', 'M9b5'],
      ['1P 3M 5d 7m', '', '7b5'],
      ['1P 3M 5d 7m 9M', '', '9b5'],
      ['1P 3M 7m', '', '7no5'],
      ['1P 3M 7m 13m', '', '7b13'],
      ['1P 3M 7m 9M', '', '9no5'],
      ['1P 3M 7m 9M 13M', '', '13no5'],
      ['1P 3M 7m 9M 13m', '', '9b13'],
      ['1P 3m 4P 5P', '', 'madd4'],
      ['1P 3m 5P 6m 7M', '', 'mMaj7b6'],
      ['1P 3m 5P 6m 7M 9M', '', 'mMaj9b6'],
      ['1P 3m 5P 7m 11P', '', 'm7add11 m7add4'],
      ['1P 3m 5P 9M', '', 'madd9'],
      ['1P 3m 5d 6M 7M', '', 'o7M7'],
      ['1P 3m 5d 7M', '', 'oM7'],
      ['1P 3m 6m 7M', '', 'mb6M7'],
      ['1P 3m 6m 7m', '', 'm7#5'],
      ['1P 3m 6m 7m 9M', '', 'm9#5'],
      ['1P 3m 5A 7m 9M 11P', '', 'm11A'],
      ['1P 3m 6m 9m', '', 'mb6b9'],
      ['1P 2M 3m 5d 7m', '', 'm9b5'],
      ['1P 4P 5A 7M', '', 'M7#5sus4'],
      ['1P 4P 5A 7M 9M', '', 'M9#5sus4'],
      ['1P 4P 5A 7m', '', '7#5sus4'],
      ['1P 4P 5P 7M', '', 'M7sus4'],
      ['1P 4P 5P 7M 9M', '', 'M9sus4'],
      ['1P 4P 5P 7m 9M', '', '9sus4 9sus'],
      ['1P 4P 5P 7m 9M 13M', '', '13sus4 13sus'],
      ['1P 4P 5P 7m 9m 13m', '', '7sus4b9b13 7b9b13sus4'],
      ['1P 4P 7m 10m', '', '4 quartal'],
      ['1P 5P 7m 9m 11P', '', '11b9'],
    ] as const
  ).map((row) => Object.freeze(row)),
)

export const EMPTY_CHORD_TYPE: ChordType = Object.freeze({
  name: '',
  aliases: Object.freeze([]),
  intervals: Object.freeze([]),
  chroma: '000000000000',
  setNum: 0,
  empty: true,
})

function makeChordType([intervalText, name, aliasText]: ChordTypeRow): ChordType {
  // split(' ') cuts at every single blank, so two blanks leave an empty alias.
  const intervals = Object.freeze(intervalText.split(' '))
  const aliases = Object.freeze(aliasText.split(' '))
  const setNum = intervalsSetNum(intervals)
  return Object.freeze({ name, aliases, intervals, chroma: setNumToChroma(setNum), setNum, empty: false })
}

const DICTIONARY: readonly ChordType[] = Object.freeze(ROWS.map(makeChordType))

// A Map, so that texts such as "__proto__" or "constructor" are plain keys.
const LOOKUP = new Map<string, ChordType>()
for (const type of DICTIONARY) {
  if (type.name !== '') LOOKUP.set(type.name, type)
  LOOKUP.set(String(type.setNum), type)
  LOOKUP.set(type.chroma, type)
  for (const alias of type.aliases) LOOKUP.set(alias, type)
}

// Array.prototype.sort is stable, so rows sharing a set keep dictionary order.
const ORDERED: readonly ChordType[] = Object.freeze([...DICTIONARY].sort((a, b) => a.setNum - b.setNum))

/** The dictionary rows, in dictionary order. */
export function chordTypes(): ChordTypeRow[] {
  return [...ROWS]
}

/** The 106 chord types sorted by set number; a new list on every call. */
export function allChordTypes(): ChordType[] {
  return [...ORDERED]
}

/** The shared, frozen chord type for a key, or the empty chord type. */
export function lookupChordType(key: string): ChordType {
  return LOOKUP.get(key) ?? EMPTY_CHORD_TYPE
}

/** The chord type for a key, or the empty chord type; the caller owns the result. */
export function getChordType(key: string): ChordType {
  const type = lookupChordType(key)
  return { ...type, aliases: [...type.aliases], intervals: [...type.intervals] }
}

/** All keys of the lookup, for integrity checks. */
export function chordTypeKeys(): string[] {
  return [...LOOKUP.keys()]
}

/** The ordered list as shared, frozen types, for read-only internal loops. */
export function orderedChordTypes(): readonly ChordType[] {
  return ORDERED
}

/** The chord types in dictionary order, shared and frozen. */
export function dictionaryChordTypes(): readonly ChordType[] {
  return DICTIONARY
}
