import { computed, type ComputedRef } from 'vue'
import {
  analyseChord,
  individualNotesOf,
  inversionLabelOf,
  lowestNoteOf,
  octaveRangeOf,
  summaryOf,
  type AlternativeEntry,
  type ChordAnalysis,
} from '@/music'
import { useNotesStore } from '@/stores/useNotesStore'
import { useSettingsStore } from '@/stores/useSettingsStore'

export interface ChordAnalysisValues {
  rootNote: ComputedRef<string>
  chordQuality: ComputedRef<string>
  bassNote: ComputedRef<string>
  isInversion: ComputedRef<boolean>
  alternatives: ComputedRef<AlternativeEntry[]>
  noteCount: ComputedRef<number>
  individualNotes: ComputedRef<string[]>
  lowestNote: ComputedRef<string>
  octaveRange: ComputedRef<string>
  inversionLabel: ComputedRef<string>
}

/**
 * The chord of the held notes as read-only values. All ten come from one
 * shared analysis per change of the notes or of a setting it reads.
 */
export function useChordAnalysis(): ChordAnalysisValues {
  const notes = useNotesStore()
  const settings = useSettingsStore()

  const analysis = computed<ChordAnalysis>(() =>
    analyseChord(notes.activeNotes, {
      enharmonic: settings.enharmonic,
      showInversions: settings.showInversions,
      maxAlternatives: settings.maxAlternatives,
    }),
  )
  const summary = computed(() => summaryOf(notes.activeNotes))

  return {
    rootNote: computed(() => analysis.value.rootNote),
    chordQuality: computed(() => analysis.value.chordQuality),
    bassNote: computed(() => analysis.value.bassNote),
    isInversion: computed(() => analysis.value.isInversion),
    alternatives: computed(() => analysis.value.alternatives),
    noteCount: computed(() => analysis.value.noteCount),
    individualNotes: computed(() => individualNotesOf(summary.value, settings.enharmonic)),
    lowestNote: computed(() => lowestNoteOf(summary.value, settings.enharmonic)),
    octaveRange: computed(() => octaveRangeOf(notes.activeNotes)),
    inversionLabel: computed(() => inversionLabelOf(analysis.value, settings.enharmonic)),
  }
}
