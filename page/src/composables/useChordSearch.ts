import { computed, ref, type ComputedRef, type Ref } from 'vue'
import { chordFromSymbol, toSharp } from '@/music'

// Spellings people type for the common chord words, rewritten to the
// dictionary's short forms. Applied in order, each once, at the start only.
const QUALITY_REWRITES: ReadonlyArray<readonly [RegExp, string]> = [
  [/^(?:minor|min)/i, 'm'],
  [/^(?:major|maj)/i, 'M'],
  [/^dom/i, ''],
  [/^(?:augmented|aug)/i, 'aug'],
  [/^(?:diminished|dim)/i, 'dim'],
  [/^sus/i, 'sus'],
]

const ROOT_AND_REST = /^([A-G][#b]?)(.*)$/

function upperFirst(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1)
}

/** Turns a typed chord name into the symbol to look up, or the empty text. */
export function normaliseSearch(text: string): string {
  const compact = text.replace(/\s+/g, '')
  if (compact === '') return ''

  const capitalised = upperFirst(compact)
  const match = ROOT_AND_REST.exec(capitalised)
  if (!match) return capitalised

  const root = match[1] ?? ''
  let rest = match[2] ?? ''
  let bass = ''
  const slash = rest.lastIndexOf('/')
  if (slash !== -1) {
    bass = upperFirst(rest.slice(slash + 1))
    rest = rest.slice(0, slash)
  }

  for (const [start, replacement] of QUALITY_REWRITES) {
    rest = rest.replace(start, replacement)
  }

  return bass === '' ? root + rest : `${root}${rest}/${bass}`
}

export interface ChordSearch {
  searchQuery: Ref<string>
  hintPitchClasses: ComputedRef<string[]>
}

let search: ChordSearch | undefined

/** The page's one chord search: the typed text and the pitch classes it names. */
export function useChordSearch(): ChordSearch {
  if (search) return search

  const searchQuery = ref('')
  const hintPitchClasses = computed<string[]>(() => {
    const symbol = normaliseSearch(searchQuery.value)
    if (symbol === '') return []
    const chord = chordFromSymbol(symbol)
    if (chord.empty) return []
    return chord.notes.map((note) => toSharp(note))
  })

  search = { searchQuery, hintPitchClasses }
  return search
}
