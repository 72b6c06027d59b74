import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { FakeBackend, installJuce } from '@/bridge/__tests__/fakeJuce'
import { SETTINGS_DEFAULTS } from '../settingsRecord'

const KEY = 'quillarent-settings'
const DEFAULT_TEXT =
  '{"enharmonic":"sharps","showInversions":true,"keyLabels":"octaves","maxAlternatives":10,"showHelpBar":false}'

/** A fresh store whose module decides inside/outside from the global as it is now. */
async function freshStore(backend?: FakeBackend) {
  installJuce(backend)
  vi.resetModules()
  const { createPinia, setActivePinia } = await import('pinia')
  setActivePinia(createPinia())
  const { useSettingsStore } = await import('../useSettingsStore')
  return useSettingsStore()
}

function storedValues(store: Awaited<ReturnType<typeof freshStore>>) {
  const { enharmonic, showInversions, keyLabels, maxAlternatives, showHelpBar } = store
  return { enharmonic, showInversions, keyLabels, maxAlternatives, showHelpBar }
}

afterEach(() => {
  installJuce(undefined)
  localStorage.clear()
  vi.restoreAllMocks()
})

describe('outside the plug-in', () => {
  let setItem: ReturnType<typeof vi.spyOn>

  beforeEach(() => {
    setItem = vi.spyOn(Storage.prototype, 'setItem')
  })

  function store(text: string) {
    localStorage.setItem(KEY, text)
    setItem.mockClear()
  }

  it('starts with the defaults and writes nothing before the first change', async () => {
    const settings = await freshStore()
    expect(storedValues(settings)).toEqual(SETTINGS_DEFAULTS)
    await settings.init()
    await nextTick()
    expect(setItem).not.toHaveBeenCalled()

    settings.showHelpBar = true
    await nextTick()
    expect(setItem).toHaveBeenCalledTimes(1)
    expect(localStorage.getItem(KEY)).toBe(DEFAULT_TEXT.replace('"showHelpBar":false', '"showHelpBar":true'))
  })

  it('loads a partial record and rewrites it at once with all five keys', async () => {
    store('{"showHelpBar":true}')
    const settings = await freshStore()
    await settings.init()
    expect(storedValues(settings)).toEqual({ ...SETTINGS_DEFAULTS, showHelpBar: true })
    await nextTick()
    expect(setItem).toHaveBeenCalledTimes(1)
    expect(localStorage.getItem(KEY)).toBe(DEFAULT_TEXT.replace('"showHelpBar":false', '"showHelpBar":true'))
  })

  it.each([
    ['a JSON number', '42'],
    ['a JSON text', '"flats"'],
    ['JSON null', 'null'],
    ['an empty text', ''],
    ['a "__proto__" record', '{"__proto__":{"showHelpBar":true}}'],
    ['restored texts equal to the defaults', '{"showInversions":"1","maxAlternatives":"10","showHelpBar":"0"}'],
    ['a null count and unknown values', '{"maxAlternatives":null,"keyLabels":"bogus","enharmonic":7}'],
  ])('gives the defaults for %s and writes nothing back', async (_case, text) => {
    store(text)
    const settings = await freshStore()
    await settings.init()
    await nextTick()
    expect(storedValues(settings)).toEqual(SETTINGS_DEFAULTS)
    expect(setItem).not.toHaveBeenCalled()
  })

  it('swallows text that is not JSON and lets the first change overwrite it', async () => {
    store('{not json')
    const settings = await freshStore()
    await settings.init()
    expect(storedValues(settings)).toEqual(SETTINGS_DEFAULTS)

    settings.enharmonic = 'flats'
    await nextTick()
    expect(localStorage.getItem(KEY)).toBe(DEFAULT_TEXT.replace('"sharps"', '"flats"'))
  })

  it('becomes loaded when the storage cannot be read', async () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('blocked', 'SecurityError')
    })
    const settings = await freshStore()
    await settings.init()
    settings.keyLabels = 'all'
    await nextTick()
    expect(setItem).toHaveBeenCalledTimes(1)
  })

  it('has the stored values in place as soon as init returns, without waiting', async () => {
    store('{"enharmonic":"flats","keyLabels":"none","maxAlternatives":3}')
    const settings = await freshStore()
    void settings.init()
    expect(settings.enharmonic).toBe('flats')
    expect(settings.keyLabels).toBe('none')
    expect(settings.maxAlternatives).toBe(3)
  })

  it('writes once for changes made in one turn and not at all for an unchanged value', async () => {
    const settings = await freshStore()
    await settings.init()

    settings.enharmonic = 'flats'
    settings.maxAlternatives = 5
    await nextTick()
    expect(setItem).toHaveBeenCalledTimes(1)
    expect(JSON.parse(localStorage.getItem(KEY)!)).toMatchObject({ enharmonic: 'flats', maxAlternatives: 5 })

    settings.enharmonic = 'flats'
    await nextTick()
    expect(setItem).toHaveBeenCalledTimes(1)
  })

  it('persists nothing before the load', async () => {
    const settings = await freshStore()
    settings.showHelpBar = true
    await nextTick()
    expect(setItem).not.toHaveBeenCalled()
  })

  it('restores in a new page what an earlier page saved', async () => {
    const first = await freshStore()
    await first.init()
    first.enharmonic = 'flats'
    first.showInversions = false
    first.keyLabels = 'none'
    first.maxAlternatives = 0
    first.showHelpBar = true
    await nextTick()

    const second = await freshStore()
    await second.init()
    expect(storedValues(second)).toEqual({
      enharmonic: 'flats',
      showInversions: false,
      keyLabels: 'none',
      maxAlternatives: 0,
      showHelpBar: true,
    })
  })
})

describe('inside the plug-in', () => {
  let backend: FakeBackend

  beforeEach(() => {
    backend = new FakeBackend()
  })

  const calls = (name: string) => backend.invocations().filter((c) => c.name === name)

  it('loads through "getSettings" and writes nothing back when the converted record is the defaults', async () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem')
    const settings = await freshStore(backend)
    const loading = settings.init()
    expect(calls('getSettings')).toEqual([{ name: 'getSettings', params: [], resultId: expect.any(Number) }])

    backend.complete(backend.invocation().resultId, {
      enharmonic: 'sharps',
      showInversions: '1',
      keyLabels: 'octaves',
      maxAlternatives: '10',
      showHelpBar: '0',
    })
    await loading
    await nextTick()
    expect(storedValues(settings)).toEqual(SETTINGS_DEFAULTS)
    expect(calls('updateSettings')).toHaveLength(0)
    expect(setItem).not.toHaveBeenCalled()
  })

  it('converts a restored record and writes the typed record back once', async () => {
    const settings = await freshStore(backend)
    const loading = settings.init()
    backend.complete(backend.invocation().resultId, {
      enharmonic: 'flats',
      showInversions: '0',
      keyLabels: 'all',
      maxAlternatives: null,
      showHelpBar: '1',
    })
    await loading
    await nextTick()

    const expected = {
      enharmonic: 'flats',
      showInversions: false,
      keyLabels: 'all',
      maxAlternatives: 10,
      showHelpBar: true,
    }
    expect(storedValues(settings)).toEqual(expected)
    expect(calls('updateSettings').map((c) => c.params)).toEqual([[expected]])
  })

  it('shows a change made while loading without persisting it, then takes the loaded value', async () => {
    const settings = await freshStore(backend)
    const loading = settings.init()
    settings.showHelpBar = true
    await nextTick()
    expect(settings.showHelpBar).toBe(true)
    expect(calls('updateSettings')).toHaveLength(0)

    backend.complete(backend.invocation().resultId, { showHelpBar: false })
    await loading
    await nextTick()
    expect(settings.showHelpBar).toBe(false)
  })

  it('persists nothing while "getSettings" has no answer', async () => {
    const settings = await freshStore(backend)
    void settings.init()
    settings.enharmonic = 'flats'
    settings.maxAlternatives = 2
    await nextTick()
    expect(calls('updateSettings')).toHaveLength(0)
    expect(settings.enharmonic).toBe('flats')
  })

  it('sends the whole record once per turn after the load, without waiting for the answer', async () => {
    const settings = await freshStore(backend)
    const loading = settings.init()
    backend.complete(backend.invocation().resultId, null)
    await loading

    settings.keyLabels = 'all'
    settings.showHelpBar = true
    await nextTick()
    expect(calls('updateSettings').map((c) => c.params)).toEqual([
      [{ ...SETTINGS_DEFAULTS, keyLabels: 'all', showHelpBar: true }],
    ])

    settings.enharmonic = 'flats'
    await nextTick()
    expect(calls('updateSettings')).toHaveLength(2)
  })
})
