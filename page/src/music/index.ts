// What the rest of the page uses of the music model; the model's own parts
// and its tests import the modules directly.
export { chordFromSymbol } from './chord'
export { qualityName, spell, toSharp } from './naming'
export {
  analyseChord,
  individualNotesOf,
  inversionLabelOf,
  lowestNoteOf,
  octaveRangeOf,
  summaryOf,
} from './analysis'
export type { AlternativeEntry, ChordAnalysis } from './analysis'
