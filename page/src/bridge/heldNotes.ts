// The held notes as the page may use them, whatever a "midi-notes" event carried.

const NOTE_COUNT = 128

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
