// The held notes as the page may use them, whatever a "midi-notes" event carried.

import { sameItems } from '@/composables/sameList'
import { addPluginEventListener, insidePlugin } from './juce'

const NOTE_COUNT = 128

// Shown in an ordinary browser, where no plug-in sends notes: A2 D3 F#3 B3 C4.
const DEMONSTRATION_CHORD = [45, 50, 54, 59, 60]

function isMidiNote(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0 && value < NOTE_COUNT
}

/**
 * The note numbers of a "midi-notes" payload, ascending, each once: the whole
 * numbers 0 to 127 it lists; anything else in the list is left out. Null when
 * the payload is not a list at all, so the caller can drop the event as the
 * framework drops a malformed call.
 */
export function toHeldNotes(payload: unknown): number[] | null {
  if (!Array.isArray(payload)) return null

  // The plug-in sends its list ascending, each note once: take that as it is.
  let previous = -1
  let inOrder = true
  for (const value of payload as unknown[]) {
    if (!isMidiNote(value) || value <= previous || Object.is(value, -0)) {
      inOrder = false
      break
    }
    previous = value
  }
  if (inOrder) return payload as number[]

  const held = new Uint8Array(NOTE_COUNT)
  for (const value of payload as unknown[]) if (isMidiNote(value)) held[value] = 1
  const notes: number[] = []
  for (let note = 0; note < NOTE_COUNT; note++) if (held[note]) notes.push(note)
  return notes
}

/**
 * Hands the held notes to `setActiveNotes` for the life of the page: inside
 * the plug-in those of every "midi-notes" event, cleaned, and an event that
 * carries no list is dropped; in a browser the demonstration chord, once.
 *
 * The plug-in resends the held notes every 33 ms, changed or not: a list
 * equal to the one last handed on is not handed on again, so a chord held
 * still costs the page no analysis, no rendering and no drawing.
 */
export function followHeldNotes(setActiveNotes: (notes: number[]) => void): void {
  if (!insidePlugin) {
    setActiveNotes(DEMONSTRATION_CHORD)
    return
  }
  let last: readonly number[] | undefined
  addPluginEventListener('midi-notes', (payload) => {
    const notes = toHeldNotes(payload)
    if (notes === null || (last !== undefined && sameItems(last, notes))) return
    last = notes
    setActiveNotes(notes)
  })
}
