// Turns the held MIDI notes into what the page says about the chord: root,
// quality, bass, inversion, alternative names and the derived display texts.

import { detectChords, rotateSetNum } from './detect'
import { dictionaryChordTypes, lookupChordType, orderedChordTypes, type ChordType } from './chordTypes'
import { chromaBit, isProperSubsetNum, mod, notePitchClass, parseInterval, transposeNote } from './pitch'
import { normaliseQuality, SHARP_NAMES, spell, toSharp } from './naming'
import { SETTINGS_DEFAULTS, type SettingsRecord } from '@/stores/settingsRecord'

export interface AlternativeEntry {
  name: string
  isComplete: boolean
}

export interface ChordAnalysis {
  rootNote: string
  chordQuality: string
  bassNote: string
  isInversion: boolean
  alternatives: AlternativeEntry[]
  noteCount: number
}

/** The settings the analysis reads. */
export type AnalysisSettings = Pick<SettingsRecord, 'enharmonic' | 'showInversions' | 'maxAlternatives'>

export interface PitchClassSummary {
  pitchClasses: string[]
  bassNote: string
}

export interface ParsedReading {
  root: string
  quality: string
  bass: string
  isInversion: boolean
}

export interface SubsetCandidate {
  root: string
  alias: string
  missing: number
  isInversion: boolean
  priority: number
}

export type MatchResult = Omit<ChordAnalysis, 'noteCount'>

/** Shared result for "nothing held"; every other result is a new record. */
export const EMPTY_ANALYSIS: Readonly<ChordAnalysis> = Object.freeze({
  rootNote: '',
  chordQuality: '',
  bassNote: '',
  isInversion: false,
  alternatives: Object.freeze([]) as unknown as AlternativeEntry[],
  noteCount: 0,
})

/** Root shown when notes are held but no chord type fits (EN DASH). */
export const NO_CHORD_ROOT = '\u2013'

const EMPTY_SUMMARY: Readonly<PitchClassSummary> = Object.freeze({
  pitchClasses: Object.freeze([]) as unknown as string[],
  bassNote: '',
})

const SUBSET_PRIORITY = new Map<string, number>([
  ['major', 1],
  ['minor', 2],
  ['fifth', 3],
  ['diminished', 4],
  ['augmented', 5],
  ['suspended fourth', 6],
  ['suspended second', 7],
  ['dominant seventh', 8],
  ['major seventh', 9],
  ['minor seventh', 10],
  ['diminished seventh', 11],
  ['half-diminished', 12],
  ['minor/major seventh', 13],
  ['dominant ninth', 15],
  ['major ninth', 16],
  ['minor ninth', 17],
  ['minor eleventh', 20],
  ['major thirteenth', 25],
  ['dominant thirteenth', 26],
])
const DEFAULT_PRIORITY = 50
const NO_FIFTH_PRIORITY = 90

/** The priority of a chord type on the subset path; lower ranks first. */
export function subsetPriority(type: ChordType): number {
  if (type.aliases[0]!.includes('no5')) return NO_FIFTH_PRIORITY
  return SUBSET_PRIORITY.get(type.name) ?? DEFAULT_PRIORITY
}

// Per chord type, built once: its tones on C as a set number, its size and
// priority, so the subset search needs no text work per update. The tones on
// root r are that set turned right by r, the same classes that transposing
// r by each interval gives.
interface TypeInfo {
  alias: string
  setNumOnC: number
  size: number
  priority: number
}

const TYPE_INFO: readonly TypeInfo[] = orderedChordTypes().map((type) => ({
  alias: type.aliases[0]!,
  setNumOnC: type.intervals.reduce((bits, text) => bits | chromaBit(parseInterval(text)!.chroma), 0),
  size: type.intervals.length,
  priority: subsetPriority(type),
}))

// Each type's normalised first alias names it one-to-one; the inversion
// label finds its chord type through this.
const TYPE_BY_QUALITY = new Map<string, ChordType>(
  dictionaryChordTypes().map((type) => [normaliseQuality(type.aliases[0]!), type]),
)

/** The chord type whose first alias normalises to this quality, if any. */
export function chordTypeOfQuality(quality: string): ChordType | undefined {
  return TYPE_BY_QUALITY.get(quality)
}

/** Sharp name of a MIDI note's pitch class; empty for a number that is not whole. */
export function midiPitchClass(midi: number): string {
  return Number.isSafeInteger(midi) ? SHARP_NAMES[mod(midi, 12)]! : ''
}

/** Octave number of a MIDI note: 60 is in octave 4. */
export function midiOctave(midi: number): number {
  return Math.floor(midi / 12) - 1
}

function isNoteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value)
}

/** Distinct sharp pitch classes of the held notes, bass first, then going up. */
export function pitchClassesOf(notes: readonly number[] | null | undefined): PitchClassSummary {
  if (!notes || notes.length === 0) return { pitchClasses: [], bassNote: '' }
  const sorted = notes.filter(isNoteNumber).sort((a, b) => a - b)
  const pitchClasses: string[] = []
  for (const midi of sorted) {
    const name = midiPitchClass(midi)
    if (!pitchClasses.includes(name)) pitchClasses.push(name)
  }
  return { pitchClasses, bassNote: pitchClasses[0] ?? '' }
}

/** The list limit: a whole number of 0 or more; 10 when not a finite number. */
export function alternativesLimit(max: unknown): number {
  const value = typeof max === 'string' && max.trim() !== '' ? Number(max) : max
  if (typeof value !== 'number' || !Number.isFinite(value)) return SETTINGS_DEFAULTS.maxAlternatives
  return Math.max(0, Math.floor(value))
}

/** First entry of each name, then the first `max` of those. */
export function dedupeAndLimit(entries: readonly AlternativeEntry[], max: number): AlternativeEntry[] {
  const limit = alternativesLimit(max)
  const seen = new Set<string>()
  const kept: AlternativeEntry[] = []
  for (const entry of entries) {
    if (kept.length >= limit) break
    if (seen.has(entry.name)) continue
    seen.add(entry.name)
    kept.push(entry)
  }
  return kept
}

function splitReading(reading: string, bassClass: string): { rootPart: string; alias: string } {
  const rootPart = reading[1] === '#' ? reading.slice(0, 2) : reading.slice(0, 1)
  const suffix = rootPart !== bassClass ? '/' + bassClass : ''
  const end = suffix !== '' && reading.endsWith(suffix) ? reading.length - suffix.length : reading.length
  return { rootPart, alias: reading.slice(rootPart.length, end) }
}

/** Takes a reading of `detectChords` apart by position (the alias may hold "/"). */
export function parseDetected(reading: string, bassClass: string, enharmonic: string): ParsedReading {
  const { rootPart, alias } = splitReading(reading, bassClass)
  const root = spell(rootPart, enharmonic)
  const spelledBass = spell(bassClass, enharmonic)
  const isInversion = spelledBass !== '' && spelledBass !== root
  return { root, quality: normaliseQuality(alias), bass: isInversion ? spelledBass : '', isInversion }
}

function entryName(root: string, quality: string, bass: string, isInversion: boolean): string {
  return root + quality + (isInversion ? '/' + bass : '')
}

function showsInversions(settings: AnalysisSettings): boolean {
  return settings.showInversions !== false
}

/** The chord whose pitch-class set the held classes form exactly, or null. */
export function exactMatch(classes: readonly string[], bassClass: string, settings: AnalysisSettings): MatchResult | null {
  const readings = detectChords(classes)
  if (readings.length === 0) return null
  const withInversions = showsInversions(settings)
  const parse = (reading: string): ParsedReading => {
    const parsed = parseDetected(reading, bassClass, settings.enharmonic)
    return withInversions ? parsed : { ...parsed, bass: '', isInversion: false }
  }

  const chord = parse(readings[0]!)
  const entries: AlternativeEntry[] = []
  for (const reading of readings.slice(1)) {
    const parsed = parse(reading)
    if (parsed.root !== chord.root) continue
    const type = lookupChordType(splitReading(reading, bassClass).alias)
    entries.push({
      name: entryName(parsed.root, parsed.quality, parsed.bass, parsed.isInversion),
      isComplete: type.intervals.length <= classes.length,
    })
  }
  return {
    rootNote: chord.root,
    chordQuality: chord.quality,
    bassNote: chord.bass,
    isInversion: chord.isInversion,
    alternatives: dedupeAndLimit(entries, settings.maxAlternatives),
  }
}

/**
 * Chord types rooted on a held class that hold every held class and more,
 * ranked by missing tones, priority, root position, then alias length.
 */
export function subsetCandidates(classes: readonly string[], bassClass: string): SubsetCandidate[] {
  let held = 0
  for (const name of classes) {
    const note = toSharp(name)
    const chroma = SHARP_NAMES.indexOf(note as (typeof SHARP_NAMES)[number])
    if (chroma >= 0) held |= chromaBit(chroma)
  }
  const found: SubsetCandidate[] = []
  for (const root of classes) {
    const rootChroma = SHARP_NAMES.indexOf(toSharp(root) as (typeof SHARP_NAMES)[number])
    if (rootChroma < 0) continue
    const turn = (12 - rootChroma) % 12
    for (const info of TYPE_INFO) {
      if (!isProperSubsetNum(rotateSetNum(info.setNumOnC, turn), held)) continue
      found.push({
        root,
        alias: info.alias,
        missing: info.size - classes.length,
        isInversion: bassClass !== '' && bassClass !== root,
        priority: info.priority,
      })
    }
  }
  // Array.prototype.sort is stable: full ties keep the order found.
  return found.sort(
    (a, b) =>
      a.missing - b.missing ||
      a.priority - b.priority ||
      Number(a.isInversion) - Number(b.isInversion) ||
      a.alias.length - b.alias.length,
  )
}

/** The best chord type that holds every held class and more, or null. */
export function partialMatch(classes: readonly string[], bassClass: string, settings: AnalysisSettings): MatchResult | null {
  const candidates = subsetCandidates(classes, bassClass)
  if (candidates.length === 0) return null
  const withInversions = showsInversions(settings)
  const spelledBass = spell(bassClass, settings.enharmonic)
  const describe = (c: SubsetCandidate) => {
    const root = spell(c.root, settings.enharmonic)
    const inversion = withInversions && spelledBass !== '' && spelledBass !== root
    const quality = normaliseQuality(c.alias)
    return {
      root,
      quality,
      inversion,
      entry: { name: entryName(root, quality, spelledBass, inversion), isComplete: c.missing === 0 },
    }
  }

  const first = candidates[0]!
  const chord = describe(first)
  const entries = candidates
    .slice(1)
    .filter((c) => c.root === first.root)
    .map((c) => describe(c).entry)
  return {
    rootNote: chord.root,
    chordQuality: chord.quality,
    bassNote: chord.inversion ? spelledBass : '',
    isInversion: chord.inversion,
    alternatives: dedupeAndLimit(entries, settings.maxAlternatives),
  }
}

/** Names the chord of the held notes; never fails. */
export function analyseChord(
  notes: readonly number[] | null | undefined,
  settings: AnalysisSettings = SETTINGS_DEFAULTS,
): ChordAnalysis {
  if (!notes || notes.length === 0) return EMPTY_ANALYSIS
  const noteCount = notes.length
  const enharmonic = settings.enharmonic
  if (noteCount === 1) {
    return { ...EMPTY_ANALYSIS, alternatives: [], rootNote: spell(midiPitchClass(notes[0]!), enharmonic), noteCount }
  }
  const { pitchClasses, bassNote } = pitchClassesOf(notes)
  if (pitchClasses.length <= 1) {
    return { ...EMPTY_ANALYSIS, alternatives: [], rootNote: spell(pitchClasses[0] ?? '', enharmonic), noteCount }
  }
  const match = exactMatch(pitchClasses, bassNote, settings) ?? partialMatch(pitchClasses, bassNote, settings)
  if (match) return { ...match, noteCount }
  return { ...EMPTY_ANALYSIS, alternatives: [], rootNote: NO_CHORD_ROOT, noteCount }
}

/** Runs of consecutive integers: 2, 3, 5, 6, 7 gives "2–3, 5–7". */
export function formatRanges(numbers: readonly number[]): string {
  const runs: string[] = []
  let i = 0
  while (i < numbers.length) {
    let j = i
    while (j + 1 < numbers.length && numbers[j + 1] === numbers[j]! + 1) j++
    runs.push(j === i ? String(numbers[i]) : `${numbers[i]}\u2013${numbers[j]}`)
    i = j + 1
  }
  return runs.join(', ')
}

/** The held pitch classes, spelled, bass first. */
export function individualNotesOf(summary: PitchClassSummary, enharmonic: string): string[] {
  return summary.pitchClasses.map((name) => spell(name, enharmonic))
}

/** The lowest held note's pitch class, spelled; empty when nothing is held. */
export function lowestNoteOf(summary: PitchClassSummary, enharmonic: string): string {
  return spell(summary.bassNote, enharmonic)
}

/** The octaves the held notes span, as ranges ("2–4", "2, 4, 6"). */
export function octaveRangeOf(notes: readonly number[] | null | undefined): string {
  if (!notes || notes.length === 0) return ''
  const octaves = [...new Set(notes.filter(isNoteNumber).map(midiOctave))].sort((a, b) => a - b)
  return formatRanges(octaves)
}

function ordinal(n: number): string {
  if (n === 1) return '1st'
  if (n === 2) return '2nd'
  if (n === 3) return '3rd'
  return `${n}th`
}

/** "Root · C", "1st · C#", …: which chord tone lies in the bass. */
export function inversionLabelOf(analysis: ChordAnalysis, enharmonic: string): string {
  if (analysis.noteCount < 3 || analysis.rootNote === '') return ''
  const root = toSharp(analysis.rootNote)
  if (!analysis.isInversion) return 'Root \u00b7 ' + spell(root, enharmonic)
  const bass = toSharp(analysis.bassNote)
  const type = chordTypeOfQuality(analysis.chordQuality)
  if (!type) return ''
  const tones = type.intervals.map((interval) => toSharp(notePitchClass(transposeNote(root, interval))))
  const position = tones.indexOf(bass)
  if (position <= 0) return ''
  return ordinal(position) + ' \u00b7 ' + spell(root, enharmonic)
}

/** The pitch-class summary of the held notes, shared when nothing is held. */
export function summaryOf(notes: readonly number[] | null | undefined): PitchClassSummary {
  return !notes || notes.length === 0 ? EMPTY_SUMMARY : pitchClassesOf(notes)
}
