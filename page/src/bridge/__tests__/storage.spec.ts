import { afterEach, describe, expect, it, vi } from 'vitest'
import { readStoredSettings, SETTINGS_STORAGE_KEY, writeStoredSettings } from '../storage'

afterEach(() => {
  vi.restoreAllMocks()
  localStorage.clear()
})

describe('settings in local storage', () => {
  it('round-trips text under the settings key', () => {
    expect(readStoredSettings()).toBeNull()
    writeStoredSettings('{"showHelpBar":true}')
    expect(localStorage.getItem(SETTINGS_STORAGE_KEY)).toBe('{"showHelpBar":true}')
    expect(readStoredSettings()).toBe('{"showHelpBar":true}')
  })

  it('reads nothing from a storage that refuses access', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('blocked', 'SecurityError')
    })
    expect(readStoredSettings()).toBeNull()
  })

  it('lets a failed write reach the caller', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError')
    })
    expect(() => writeStoredSettings('{}')).toThrow('full')
  })
})
