import { reactive } from 'vue'

export interface HelpBarState {
  label: string
  description: string
}

// One record for the whole page: whatever was set last is shown.
const state = reactive<HelpBarState>({ label: '', description: '' })

export function useHelpBar() {
  return {
    state,
    set(label: string, description: string) {
      state.label = label
      state.description = description
    },
    clear() {
      state.label = ''
      state.description = ''
    },
  }
}
