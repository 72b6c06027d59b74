export {
  notePitchClass,
  midiToNoteName,
  transposeNote,
  intervalBetween,
  lowerByOctave,
  isProperSubset,
  pitchClassSetOf,
  parseNoteName,
  parseInterval,
} from './pitch'
export type { NoteName, Interval, PitchClassSet } from './pitch'
export { getChordType, allChordTypes, chordTypes, EMPTY_CHORD_TYPE } from './chordTypes'
export type { ChordType, ChordTypeRow } from './chordTypes'
export { detectChords } from './detect'
export { chordFromSymbol } from './chord'
export type { ParsedChord } from './chord'
export { toSharp, toFlat, spell, normaliseQuality, qualityName, QUALITY_NAMES, SHARP_NAMES } from './naming'
export {
  analyseChord,
  pitchClassesOf,
  parseDetected,
  subsetCandidates,
  exactMatch,
  partialMatch,
  dedupeAndLimit,
  formatRanges,
  individualNotesOf,
  lowestNoteOf,
  octaveRangeOf,
  inversionLabelOf,
  summaryOf,
  EMPTY_ANALYSIS,
  NO_CHORD_ROOT,
} from './analysis'
export type {
  ChordAnalysis,
  AlternativeEntry,
  PitchClassSummary,
  ParsedReading,
  SubsetCandidate,
} from './analysis'
