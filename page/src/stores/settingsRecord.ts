// The page's settings record: its keys, their types and defaults, and how a
// loaded value becomes a record. Plain TypeScript, so that the music model
// can read it without Vue; the settings store keeps the live values.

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
