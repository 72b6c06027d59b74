// @vitest-environment node
// Time of one chord analysis with every derived display value, as the page
// runs it on each "midi-notes" event (every 33 ms). Run: npm run bench
// Vitest prints mean, max and p99 per analysis (ms); nothing here fails on slowness.
import { bench, describe } from 'vitest'
import {
  analyseChord,
  individualNotesOf,
  inversionLabelOf,
  lowestNoteOf,
  octaveRangeOf,
  summaryOf,
} from '@/music'
import { SETTINGS_DEFAULTS } from '@/stores/settingsRecord'

function fullAnalysis(notes: number[]): void {
  const settings = SETTINGS_DEFAULTS
  const analysis = analyseChord(notes, settings)
  const summary = summaryOf(notes)
  individualNotesOf(summary, settings.enharmonic)
  lowestNoteOf(summary, settings.enharmonic)
  octaveRangeOf(notes)
  inversionLabelOf(analysis, settings.enharmonic)
}

const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i)

const cases: [string, number[]][] = [
  ['all twelve classes [60..71]', range(60, 71)],
  ['seven adjacent notes', range(60, 66)],
  ['four adjacent notes', range(60, 63)],
  ['[60, 64]', [60, 64]],
  ['[60, 62, 65]', [60, 62, 65]],
  ['demonstration chord [45, 50, 54, 59, 60]', [45, 50, 54, 59, 60]],
]

// Every pitch-class set on one octave from C4, the empty set first.
const allSets = range(0, 4095).map((set) => range(0, 11).filter((c) => set & (1 << c)).map((c) => 60 + c))

// Random held-note lists over the whole MIDI range; the seed keeps runs comparable.
let seed = 7
const next = () => {
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  return seed / 0x80000000
}
const randomLists = Array.from({ length: 4096 }, () =>
  Array.from({ length: 1 + Math.floor(next() * 12) }, () => Math.floor(next() * 128)),
)

describe('analysis with derived values, per analysis', () => {
  for (const [name, notes] of cases) {
    bench(name, () => fullAnalysis(notes))
  }

  let setIndex = 0
  bench('each of the 4096 pitch-class sets in turn (the empty one included)', () => {
    fullAnalysis(allSets[setIndex]!)
    setIndex = (setIndex + 1) % allSets.length
  })

  let listIndex = 0
  bench('random held-note lists in turn', () => {
    fullAnalysis(randomLists[listIndex]!)
    listIndex = (listIndex + 1) % randomLists.length
  })
})
