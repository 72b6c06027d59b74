import { defineStore } from 'pinia'
import { ref, watch } from 'vue'
import { getNativeFunction, insidePlugin, readStoredSettings, writeStoredSettings } from '@/bridge'

export type Enharmonic = 'sharps' | 'flats'
export type KeyLabels = 'none' | 'octaves' | 'all'

export interface SettingsRecord {
  enharmonic: Enharmonic
  showInversions: boolean
  keyLabels: KeyLabels
  maxAlternatives: number
  showHelpBar: boolean
}

/** Start values of the store and the base of every load; key order is the stored order. */
export const SETTINGS_DEFAULTS: Readonly<SettingsRecord> = Object.freeze({
  enharmonic: 'sharps',
  showInversions: true,
  keyLabels: 'octaves',
  maxAlternatives: 10,
  showHelpBar: false,
})

const ENHARMONIC_VALUES: readonly Enharmonic[] = ['sharps', 'flats']
const KEY_LABEL_VALUES: readonly KeyLabels[] = ['none', 'octaves', 'all']

function toBoolean(value: unknown, fallback: boolean): boolean {
  // A project restored by the host hands booleans back as "1" or "0".
  if (value === true || value === 1 || value === '1' || value === 'true') return true
  if (value === false || value === 0 || value === '0' || value === 'false') return false
  return fallback
}

function toCount(value: unknown, fallback: number): number {
  // Restored as decimal digits; a missing key arrives as null.
  if (typeof value === 'number' && Number.isFinite(value)) return Math.max(0, Math.floor(value))
  if (typeof value === 'string' && /^\d+$/.test(value)) return Number.parseInt(value, 10)
  return fallback
}

function toOneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === 'string' && (allowed as readonly string[]).includes(value)
    ? (value as T)
    : fallback
}

/**
 * Turns whatever a load produced into a settings record: each of the five keys
 * the value holds as its own property, converted to its type; every other key,
 * and every value that does not convert, takes its default.
 */
export function toSettingsRecord(value: unknown): SettingsRecord {
  const given: object =
    typeof value === 'object' && value !== null && !Array.isArray(value) ? value : {}
  const pick = (key: keyof SettingsRecord): unknown =>
    Object.prototype.hasOwnProperty.call(given, key)
      ? (given as Record<string, unknown>)[key]
      : undefined

  return {
    enharmonic: toOneOf(pick('enharmonic'), ENHARMONIC_VALUES, SETTINGS_DEFAULTS.enharmonic),
    showInversions: toBoolean(pick('showInversions'), SETTINGS_DEFAULTS.showInversions),
    keyLabels: toOneOf(pick('keyLabels'), KEY_LABEL_VALUES, SETTINGS_DEFAULTS.keyLabels),
    maxAlternatives: toCount(pick('maxAlternatives'), SETTINGS_DEFAULTS.maxAlternatives),
    showHelpBar: toBoolean(pick('showHelpBar'), SETTINGS_DEFAULTS.showHelpBar),
  }
}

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
