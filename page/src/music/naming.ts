// The page's spelling of pitch classes and its names for chord qualities.
// Pitch classes are compared by their sharp names; flats are for display.

import { parseNoteName } from './pitch'

export const SHARP_NAMES = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'] as const

const FLAT_TO_SHARP = new Map<string, string>([
  ['Db', 'C#'],
  ['Eb', 'D#'],
  ['Gb', 'F#'],
  ['Ab', 'G#'],
  ['Bb', 'A#'],
  ['Cb', 'B'],
  ['Fb', 'E'],
])

const SHARP_TO_FLAT = new Map<string, string>([
  ['C#', 'Db'],
  ['D#', 'Eb'],
  ['F#', 'Gb'],
  ['G#', 'Ab'],
  ['A#', 'Bb'],
])

const SHARP_SET = new Set<string>(SHARP_NAMES)
const PITCH_CLASS_NAME = /^[A-G](?:#+|b+)?$/

/** The sharp name of a pitch-class name; any other text comes back unchanged. */
export function toSharp(name: string): string {
  if (SHARP_SET.has(name)) return name
  const mapped = FLAT_TO_SHARP.get(name)
  if (mapped !== undefined) return mapped
  if (typeof name === 'string' && PITCH_CLASS_NAME.test(name)) {
    return SHARP_NAMES[parseNoteName(name)!.chroma]!
  }
  return name
}

/** The flat name of one of the five sharp black-key names; anything else unchanged. */
export function toFlat(name: string): string {
  return SHARP_TO_FLAT.get(name) ?? name
}

/** Display spelling by the `enharmonic` setting: flats only for "flats". */
export function spell(name: string, enharmonic: string): string {
  return enharmonic === 'flats' ? toFlat(toSharp(name)) : toSharp(name)
}

/** The page's form of a chord type's alias: "m7" gives "min7", "M7b5" "maj7b5". */
export function normaliseQuality(alias: string): string {
  if (alias === 'M' || alias === '') return 'maj'
  if (alias === 'm') return 'min'
  let quality = alias
  if (alias.startsWith('madd')) {
    quality = 'minadd' + alias.slice(4)
  } else if (alias.startsWith('m') && alias[1] !== 'a' && alias[1] !== 'i') {
    quality = 'min' + alias.slice(1)
  } else if (alias.startsWith('Maj')) {
    quality = 'maj' + alias.slice(3)
  } else if (alias.startsWith('M')) {
    quality = 'maj' + alias.slice(1)
  }
  quality = quality.replace('sus24', 'sus2 sus4')
  if (quality.startsWith('majadd')) quality = 'add' + quality.slice(6)
  return quality
}

/** Display names for the "Type" box, keyed by quality. */
export const QUALITY_NAMES: ReadonlyMap<string, string> = new Map([
  ['maj', 'Major'],
  ['min', 'Minor'],
  ['dim', 'Diminished'],
  ['aug', 'Augmented'],
  ['5', 'Power'],
  ['sus2', 'Suspended 2nd'],
  ['sus4', 'Suspended 4th'],
  ['sus2 sus4', 'Suspended 2nd/4th'],
  ['6', 'Major 6th'],
  ['min6', 'Minor 6th'],
  ['6add9', '6/9'],
  ['min69', 'Minor 6/9'],
  ['7', 'Dominant 7th'],
  ['maj7', 'Major 7th'],
  ['min7', 'Minor 7th'],
  ['dim7', 'Diminished 7th'],
  ['min7b5', 'Half-diminished'],
  ['min/ma7', 'Minor/Major 7th'],
  ['min/maj7', 'Minor/Major 7th'],
  ['minMaj7', 'Minor/Major 7th'],
  ['minM7', 'Minor/Major 7th'],
  ['7sus4', 'Dominant 7th sus4'],
  ['7no5', 'Dominant 7th no5'],
  ['7b5', 'Dominant 7th b5'],
  ['7#5', 'Augmented 7th'],
  ['maj7b5', 'Major 7th b5'],
  ['maj7b6', 'Major 7th b6'],
  ['maj7sus4', 'Major 7th sus4'],
  ['maj7b9', 'Major 7th b9'],
  ['maj7#5', 'Augmented Major 7th'],
  ['maj7#5sus4', 'Major 7th #5 sus4'],
  ['7#5sus4', 'Dominant 7th #5 sus4'],
  ['7b6', 'Dominant 7th b6'],
  ['7add6', 'Dominant 7th add6'],
  ['7b13', 'Dominant 7th b13'],
  ['majb5', 'Major b5'],
  ['min#5', 'Minor #5'],
  ['min7#5', 'Minor 7th #5'],
  ['minb6M7', 'Minor b6 Major 7th'],
  ['minMaj7b6', 'Minor/Major 7th b6'],
  ['oM7', 'Diminished Major 7th'],
  ['o7M7', 'Diminished 7th Major 7th'],
  ['9', 'Dominant 9th'],
  ['maj9', 'Major 9th'],
  ['min9', 'Minor 9th'],
  ['minM9', 'Minor/Major 9th'],
  ['minMaj9', 'Minor/Major 9th'],
  ['9b5', 'Dominant 9th b5'],
  ['9#5', 'Augmented 9th'],
  ['maj9b5', 'Major 9th b5'],
  ['maj9#5', 'Augmented Major 9th'],
  ['maj9#5sus4', 'Major 9th #5 sus4'],
  ['maj9sus4', 'Major 9th sus4'],
  ['9sus4', 'Dominant 9th sus4'],
  ['9no5', 'Dominant 9th no5'],
  ['9b13', 'Dominant 9th b13'],
  ['add9', 'Add 9'],
  ['minadd9', 'Minor Add 9'],
  ['addb9', 'Add b9'],
  ['min9b5', 'Minor 9th b5'],
  ['min9#5', 'Minor 9th #5'],
  ['minMaj9b6', 'Minor/Major 9th b6'],
  ['7#9', 'Dominant 7th #9'],
  ['7b9', 'Dominant 7th b9'],
  ['7#5#9', 'Augmented 7th #9'],
  ['7#5b9', 'Augmented 7th b9'],
  ['7#9b13', 'Dominant 7th #9 b13'],
  ['7b9b13', 'Dominant 7th b9 b13'],
  ['7#5b9#11', 'Augmented 7th b9 #11'],
  ['maj7#9#11', 'Major 7th #9 #11'],
  ['7b9#9', 'Dominant 7th b9 #9'],
  ['11', 'Dominant 11th'],
  ['min11', 'Minor 11th'],
  ['min11A', 'Minor 11th Aug'],
  ['11b9', 'Dominant 11th b9'],
  ['maj#4', 'Major #11'],
  ['7#11', 'Lydian Dominant 7th'],
  ['7#11b13', 'Lydian Dominant 7th b13'],
  ['maj6#11', 'Major 6th #11'],
  ['maj9#11', 'Lydian Major 9th'],
  ['9#11', 'Dominant 9th #11'],
  ['69#11', '6/9 #11'],
  ['9#11b13', 'Dominant 9th #11 b13'],
  ['7#9#11', 'Dominant 7th #9 #11'],
  ['7b9#11', 'Dominant 7th b9 #11'],
  ['9#5#11', 'Augmented 9th #11'],
  ['7#9#11b13', 'Dominant 7th #9 #11 b13'],
  ['7b9b13#11', 'Dominant 7th b9 b13 #11'],
  ['min7add11', 'Minor 7th add11'],
  ['13', 'Dominant 13th'],
  ['maj13', 'Major 13th'],
  ['min13', 'Minor 13th'],
  ['maj7add13', 'Major 7th add13'],
  ['13b5', 'Dominant 13th b5'],
  ['maj13#11', 'Lydian Major 13th'],
  ['13#11', 'Dominant 13th #11'],
  ['13#9', 'Dominant 13th #9'],
  ['13#9#11', 'Dominant 13th #9 #11'],
  ['13b9', 'Dominant 13th b9'],
  ['13b9#11', 'Dominant 13th b9 #11'],
  ['13no5', 'Dominant 13th no5'],
  ['13sus4', 'Dominant 13th sus4'],
  ['b9sus', 'Phrygian'],
  ['7sus4b9b13', 'Dominant 7th sus4 b9 b13'],
  ['alt7', 'Altered'],
  ['4', 'Quartal'],
  ['minadd4', 'Minor Add 4'],
  ['+add#9', 'Augmented add #9'],
  ['maj#5add9', 'Augmented add 9'],
  ['minb6b9', 'Minor b6 b9'],
])

// A quality ending in "add" and digits/commas, with something before it.
const ADD_SUFFIX = /^(.+)add([0-9,]+)$/s

/** The display name of a quality for the "Type" box. */
export function qualityName(quality: string): string {
  if (quality === '') return ''
  const named = QUALITY_NAMES.get(quality)
  if (named !== undefined) return named
  const match = typeof quality === 'string' ? ADD_SUFFIX.exec(quality) : null
  if (match) {
    const base = match[1]!
    const baseName = QUALITY_NAMES.get(base) ?? QUALITY_NAMES.get(normaliseQuality(base)) ?? base
    const adds = match[2]!.split(',').map((piece) => 'Add ' + piece)
    return baseName + ' ' + adds.join(', ')
  }
  return quality
}
