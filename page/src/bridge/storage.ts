// The settings' home when the page runs by itself in a browser.

export const SETTINGS_STORAGE_KEY = 'quillarent-settings'

/**
 * The stored settings text, or null when there is none or the storage cannot
 * be read (blocked storage throws on access).
 */
export function readStoredSettings(): string | null {
  try {
    return window.localStorage.getItem(SETTINGS_STORAGE_KEY)
  } catch {
    return null
  }
}

/** Write failures (a full or blocked storage) are left to the caller. */
export function writeStoredSettings(text: string): void {
  window.localStorage.setItem(SETTINGS_STORAGE_KEY, text)
}
