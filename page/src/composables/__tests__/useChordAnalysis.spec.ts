import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { isReadonly } from 'vue'
import * as music from '@/music'
import { useNotesStore } from '@/stores/useNotesStore'
import { useSettingsStore } from '@/stores/useSettingsStore'
import { useChordAnalysis, type ChordAnalysisValues } from '../useChordAnalysis'

vi.mock('@/music', async (importOriginal) => {
  const actual = await importOriginal<typeof import('@/music')>()
  return { ...actual, analyseChord: vi.fn(actual.analyseChord) }
})

function read(values: ChordAnalysisValues) {
  return Object.fromEntries(Object.entries(values).map(([key, value]) => [key, value.value]))
}

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  vi.mocked(music.analyseChord).mockClear()
})

describe('useChordAnalysis', () => {
  it('gives the empty values while nothing is held', () => {
    expect(read(useChordAnalysis())).toEqual({
      rootNote: '',
      chordQuality: '',
      bassNote: '',
      isInversion: false,
      alternatives: [],
      noteCount: 0,
      individualNotes: [],
      lowestNote: '',
      octaveRange: '',
      inversionLabel: '',
    })
  })

  it('names the demonstration chord with all ten values', () => {
    useNotesStore().setActiveNotes([45, 50, 54, 59, 60])
    expect(read(useChordAnalysis())).toEqual({
      rootNote: 'D',
      chordQuality: '7add6',
      bassNote: 'A',
      isInversion: true,
      alternatives: [],
      noteCount: 5,
      individualNotes: ['A', 'D', 'F#', 'B', 'C'],
      lowestNote: 'A',
      octaveRange: '2\u20134',
      inversionLabel: '2nd \u00b7 D',
    })
  })

  it('follows the settings it reads', () => {
    const notes = useNotesStore()
    const settings = useSettingsStore()
    const values = useChordAnalysis()
    notes.setActiveNotes([65, 68, 71, 73])
    expect([values.rootNote.value, values.bassNote.value, values.inversionLabel.value]).toEqual(['C#', 'F', '1st \u00b7 C#'])

    settings.enharmonic = 'flats'
    expect([values.rootNote.value, values.individualNotes.value, values.inversionLabel.value]).toEqual([
      'Db',
      ['F', 'Ab', 'B', 'Db'],
      '1st \u00b7 Db',
    ])

    settings.showInversions = false
    expect([values.isInversion.value, values.bassNote.value, values.inversionLabel.value]).toEqual([false, '', 'Root \u00b7 Db'])

    notes.setActiveNotes([60, 64])
    expect(values.alternatives.value).toHaveLength(10)
    settings.maxAlternatives = 3
    expect(values.alternatives.value.map((a) => a.name)).toEqual(['Caug', 'Cmajb5', 'C7no5'])
    settings.maxAlternatives = 0
    expect(values.alternatives.value).toEqual([])
  })

  it('runs one analysis per change for all ten values', () => {
    const notes = useNotesStore()
    const values = useChordAnalysis()
    const readAll = () => read(values)

    notes.setActiveNotes([60, 64, 67])
    readAll()
    readAll()
    expect(music.analyseChord).toHaveBeenCalledTimes(1)

    // An equal list is still a new list: the analysis runs again.
    notes.setActiveNotes([60, 64, 67])
    readAll()
    expect(music.analyseChord).toHaveBeenCalledTimes(2)
  })

  it('gives read-only values and independent sets per call', () => {
    const first = useChordAnalysis()
    const second = useChordAnalysis()
    for (const value of Object.values(first)) expect(isReadonly(value)).toBe(true)
    expect(first.rootNote).not.toBe(second.rootNote)
    useNotesStore().setActiveNotes([60, 63, 67])
    expect([first.chordQuality.value, second.chordQuality.value]).toEqual(['min', 'min'])
  })
})
