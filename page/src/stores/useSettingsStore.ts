import { defineStore } from 'pinia'
import { ref, watch } from 'vue'
import {
  addPluginEventListener,
  getNativeFunction,
  insidePlugin,
  readStoredSettings,
  writeStoredSettings,
} from '@/bridge'
import {
  SETTINGS_DEFAULTS,
  toSettingsRecord,
  type Enharmonic,
  type KeyLabels,
  type SettingsRecord,
} from './settingsRecord'

/** The plug-in's word that the host has restored its state: read the settings again. */
export const SETTINGS_RESTORED_EVENT = 'settings-restored'

const SETTINGS_KEYS = Object.keys(SETTINGS_DEFAULTS) as Array<keyof SettingsRecord>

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

  // Inside the plug-in: what it was last known to hold, as read or written
  // here. A value that differs from it is the user's change not yet written.
  let known: SettingsRecord = { ...SETTINGS_DEFAULTS }

  // A read of the plug-in's settings in progress, and whether a restore was
  // announced since its request went out. Nothing is written while a read is
  // in progress: the values on screen may be older than the plug-in's.
  let reading: Promise<void> | null = null
  let readAgain = false

  function userChanges(): Partial<SettingsRecord> {
    const current = currentRecord()
    const changes: Partial<SettingsRecord> = {}
    for (const key of SETTINGS_KEYS) {
      if (current[key] !== known[key]) Object.assign(changes, { [key]: current[key] })
    }
    return changes
  }

  function persist(): void {
    const record = currentRecord()
    if (insidePlugin) {
      known = record
      void updateSettings(record)
    } else writeStoredSettings(JSON.stringify(record))
  }

  async function readLoop(): Promise<void> {
    let answer: unknown
    do {
      readAgain = false
      answer = await getSettings()
      // An answer that crossed a restore may hold the values before it.
    } while (readAgain)

    // Before the first load the screen shows only the defaults, so a change
    // made then gives way to what was saved; after it, the user's change
    // stands on top of the restored values and is written with them.
    const changes = loaded ? userChanges() : {}
    const shown = currentRecord()
    known = toSettingsRecord(answer)
    applyRecord({ ...known, ...changes })
    loaded = true
    reading = null

    // The watch writes what the load changed on screen; a change of the
    // user's that the load left as it was is written here.
    const unchanged = SETTINGS_KEYS.every((key) => shown[key] === currentRecord()[key])
    if (unchanged && Object.keys(changes).length > 0) persist()
  }

  function readFromPlugin(): Promise<void> {
    readAgain = true
    reading ??= readLoop()
    return reading
  }

  let followingRestores = false

  async function init(): Promise<void> {
    if (insidePlugin) {
      // Listening first: a restore announced before this reads current values anyway.
      if (!followingRestores) {
        addPluginEventListener(SETTINGS_RESTORED_EVENT, () => void readFromPlugin())
        followingRestores = true
      }
      return readFromPlugin()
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
    if (loaded && !reading) persist()
  })

  return { enharmonic, showInversions, keyLabels, maxAlternatives, showHelpBar, init }
})
