import { defineStore } from 'pinia'
import { ref, watch } from 'vue'
import { getNativeFunction, insidePlugin, readStoredSettings, writeStoredSettings } from '@/bridge'
import {
  SETTINGS_DEFAULTS,
  toSettingsRecord,
  type Enharmonic,
  type KeyLabels,
  type SettingsRecord,
} from './settingsRecord'

export const useSettingsStore = defineStore('settings', () => {
  const enharmonic = ref<Enharmonic>(SETTINGS_DEFAULTS.enharmonic)
  const showInversions = ref<boolean>(SETTINGS_DEFAULTS.showInversions)
  const keyLabels = ref<KeyLabels>(SETTINGS_DEFAULTS.keyLabels)
  const maxAlternatives = ref<number>(SETTINGS_DEFAULTS.maxAlternatives)
  const showHelpBar = ref<boolean>(SETTINGS_DEFAULTS.showHelpBar)

  // Until the start-up load has finished nothing is persisted, so the
  // defaults never overwrite what was saved.
  let loaded = false

  const getSettings = getNativeFunction('getSettings')
  const updateSettings = getNativeFunction('updateSettings')

  function applyRecord(value: unknown): void {
    const record = toSettingsRecord(value)
    enharmonic.value = record.enharmonic
    showInversions.value = record.showInversions
    keyLabels.value = record.keyLabels
    maxAlternatives.value = record.maxAlternatives
    showHelpBar.value = record.showHelpBar
  }

  function currentRecord(): SettingsRecord {
    return {
      enharmonic: enharmonic.value,
      showInversions: showInversions.value,
      keyLabels: keyLabels.value,
      maxAlternatives: maxAlternatives.value,
      showHelpBar: showHelpBar.value,
    }
  }

  async function init(): Promise<void> {
    if (insidePlugin) {
      applyRecord(await getSettings())
      loaded = true
      return
    }
    // Synchronous by design: the stored values are in place before the first paint.
    const text = readStoredSettings()
    if (text) {
      try {
        applyRecord(JSON.parse(text))
      } catch {
        // Not JSON: keep the defaults; the next change overwrites the text.
      }
    }
    loaded = true
  }

  // One write per turn, whatever changed in it; a load that changed a value
  // is written back in full.
  watch([enharmonic, showInversions, keyLabels, maxAlternatives, showHelpBar], () => {
    if (!loaded) return
    const record = currentRecord()
    if (insidePlugin) void updateSettings(record)
    else writeStoredSettings(JSON.stringify(record))
  })

  return { enharmonic, showInversions, keyLabels, maxAlternatives, showHelpBar, init }
})
