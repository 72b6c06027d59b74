import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref, type EffectScope } from 'vue'
import { useChordHold, type ChordHold, type HeldChord } from '../useChordHold'

const EMPTY: HeldChord = {
  rootNote: '',
  chordQuality: '',
  bassNote: '',
  isInversion: false,
  lowestNote: '',
  individualNotes: [],
  octaveRange: '',
  inversionLabel: '',
  noteCount: 0,
}

/** What the analysis would give for these held notes: the first is the root. */
function chord(...notes: string[]): HeldChord {
  if (notes.length === 0) return { ...EMPTY, individualNotes: [] }
  return {
    rootNote: notes[0] ?? '',
    chordQuality: notes.length >= 3 ? 'maj' : '',
    bassNote: '',
    isInversion: false,
    lowestNote: notes[0] ?? '',
    individualNotes: notes,
    octaveRange: '4',
    inversionLabel: notes.length >= 3 ? `Root · ${notes[0]}` : '',
    noteCount: notes.length,
  }
}

function liveRefs(initial: HeldChord) {
  return {
    rootNote: ref(initial.rootNote),
    chordQuality: ref(initial.chordQuality),
    bassNote: ref(initial.bassNote),
    isInversion: ref(initial.isInversion),
    lowestNote: ref(initial.lowestNote),
    individualNotes: ref(initial.individualNotes),
    octaveRange: ref(initial.octaveRange),
    inversionLabel: ref(initial.inversionLabel),
    noteCount: ref(initial.noteCount),
  }
}

let scope: EffectScope
let live: ReturnType<typeof liveRefs>
let hold: ChordHold

function start(initial: HeldChord = chord()) {
  live = liveRefs(initial)
  scope = effectScope()
  hold = scope.run(() => useChordHold(live))!
}

/** One notes update: every live value changes in the same turn, as the analysis does. */
async function play(values: HeldChord) {
  for (const key of Object.keys(values) as (keyof HeldChord)[]) {
    ;(live[key] as { value: unknown }).value = values[key]
  }
  await nextTick()
}

function shown(): HeldChord {
  const e = hold.effective
  return {
    rootNote: e.rootNote.value,
    chordQuality: e.chordQuality.value,
    bassNote: e.bassNote.value,
    isInversion: e.isInversion.value,
    lowestNote: e.lowestNote.value,
    individualNotes: e.individualNotes.value,
    octaveRange: e.octaveRange.value,
    inversionLabel: e.inversionLabel.value,
    noteCount: e.noteCount.value,
  }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => {
  scope.stop()
  vi.useRealTimers()
})

describe('hold after release', () => {
  it('shows the live values, empty, for 100 ms after release and then the chord dimmed', async () => {
    start()
    await play(chord('C', 'E', 'G'))
    expect(hold.isGhost.value).toBe(false)
    expect(shown()).toEqual(chord('C', 'E', 'G'))

    await play(chord())
    vi.advanceTimersByTime(99)
    expect(hold.isGhost.value).toBe(false)
    expect(shown()).toEqual(EMPTY)

    vi.advanceTimersByTime(1)
    expect(hold.isGhost.value).toBe(true)
    expect(shown()).toEqual(chord('C', 'E', 'G'))
  })

  it.each<[string, Array<HeldChord | number>, boolean, string[]]>([
    ['a note pressed within 100 ms of the release', [chord('C', 'E', 'G'), chord(), 50, chord('D'), 500], false, ['D']],
    ['a note pressed while dimmed', [chord('C', 'E', 'G'), chord(), 100, chord('D')], false, ['D']],
    [
      'a note pressed and released after a dimmed display',
      [chord('C', 'E', 'G'), chord(), 100, chord('D'), chord(), 100],
      true,
      ['C', 'E', 'G'],
    ],
    [
      'a four-note chord released one note at a time',
      [chord('C', 'E', 'G', 'B'), chord('E', 'G', 'B'), chord('G', 'B'), chord('B'), chord(), 100],
      true,
      ['E', 'G', 'B'],
    ],
    [
      'two three-note chords exchanged within one update',
      [chord('C', 'E', 'G'), chord('D', 'F', 'A'), chord(), 100],
      true,
      ['D', 'F', 'A'],
    ],
    [
      'block chords of one size, the last resent before release',
      [chord('C', 'E', 'G', 'B'), chord('G', 'B', 'D', 'F'), chord('G', 'B', 'D', 'F'), chord(), 100],
      true,
      ['G', 'B', 'D', 'F'],
    ],
    [
      'a four-note chord with one note swapped, then released one note at a time',
      [chord('C', 'E', 'G', 'B'), chord('C', 'E', 'G', 'A'), chord('E', 'G', 'A'), chord('G', 'A'), chord(), 100],
      true,
      ['E', 'G', 'A'],
    ],
    ['one or two notes before any chord', [chord('C'), chord('C', 'E'), chord(), 1000], false, []],
    ['a rise back to three notes taking a new snapshot', [chord('C', 'E', 'G'), chord('F', 'A'), chord('F', 'A', 'C'), chord(), 100], true, ['F', 'A', 'C']],
  ])('%s', async (_case, steps, ghost, notes) => {
    start()
    for (const step of steps) {
      if (typeof step === 'number') vi.advanceTimersByTime(step)
      else await play(step)
    }
    expect(hold.isGhost.value).toBe(ghost)
    expect(hold.effective.individualNotes.value).toEqual(notes)
  })

  it('takes no snapshot of the count it starts with', async () => {
    start(chord('C', 'E', 'G'))
    await play(chord())
    vi.advanceTimersByTime(1000)
    expect(hold.isGhost.value).toBe(false)
  })

  it('ignores a resent list, so it restarts nothing', async () => {
    start()
    await play(chord('C', 'E', 'G'))
    await play(chord())
    vi.advanceTimersByTime(60)
    await play(chord())
    vi.advanceTimersByTime(40)
    expect(hold.isGhost.value).toBe(true)
  })

  it('keeps the captured spelling and list whatever happens to the live values later', async () => {
    start()
    const notes = ['C#', 'F', 'G#']
    await play(chord(...notes))
    notes[0] = 'changed in place'
    await play(chord())
    vi.advanceTimersByTime(100)
    live.rootNote.value = 'Db'
    live.individualNotes.value = ['Db', 'F', 'Ab']
    expect(shown().rootNote).toBe('C#')
    expect(shown().individualNotes).toEqual(['C#', 'F', 'G#'])
  })
})
