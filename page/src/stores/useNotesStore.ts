import { defineStore } from 'pinia'
import { shallowRef } from 'vue'

export const useNotesStore = defineStore('notes', () => {
  // A new list arrives every 33 ms: keep it shallow and take it as it comes;
  // consumers that care about real changes compare values themselves.
  const activeNotes = shallowRef<number[]>([])

  function setActiveNotes(notes: number[]) {
    activeNotes.value = notes
  }

  return { activeNotes, setActiveNotes }
})
