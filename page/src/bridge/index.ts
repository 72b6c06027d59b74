export {
  addPluginEventListener,
  getNativeFunction,
  insidePlugin,
  isJucePresent,
  type JuceBackend,
  type JuceEventHandle,
  type JuceGlobal,
} from './juce'
export { SETTINGS_STORAGE_KEY, readStoredSettings, writeStoredSettings } from './storage'
export { followHeldNotes } from './heldNotes'
