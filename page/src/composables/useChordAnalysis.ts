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
import { keepIfSame } from './sameList'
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
 * shared analysis per change of the notes or of a setting it reads; the notes
 * change with every event, also when the plug-in resends the same list. The
 * lists keep their previous object while their items stay the same, like the
 * texts and numbers, so that what shows them is redrawn only on a change.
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
    alternatives: computed((previous) => keepIfSame(previous, analysis.value.alternatives) as AlternativeEntry[]),
    noteCount: computed(() => analysis.value.noteCount),
    individualNotes: computed(
      (previous) => keepIfSame(previous, individualNotesOf(summary.value, settings.enharmonic)) as string[],
    ),
    lowestNote: computed(() => lowestNoteOf(summary.value, settings.enharmonic)),
    octaveRange: computed(() => octaveRangeOf(notes.activeNotes)),
    inversionLabel: computed(() => inversionLabelOf(analysis.value, settings.enharmonic)),
  }
}
