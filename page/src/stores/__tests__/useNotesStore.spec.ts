import { beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { computed } from 'vue'
import { useNotesStore } from '../useNotesStore'

describe('notes store', () => {
  beforeEach(() => setActivePinia(createPinia()))

  it('starts empty and holds exactly the list it was given', () => {
    const notes = useNotesStore()
    expect(notes.activeNotes).toEqual([])
    const list = [64, 60, 60, 130]
    notes.setActiveNotes(list)
    expect(notes.activeNotes).toBe(list)
  })

  it('replaces an equal list, so what derives from it is computed again', () => {
    const notes = useNotesStore()
    let runs = 0
    const count = computed(() => {
      runs++
      return notes.activeNotes.length
    })
    notes.setActiveNotes([60, 64, 67])
    expect(count.value).toBe(3)
    notes.setActiveNotes([60, 64, 67])
    expect(count.value).toBe(3)
    expect(runs).toBe(2)
  })
})
