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

describe('a restore while the page is open', () => {
  let backend: FakeBackend

  beforeEach(() => {
    backend = new FakeBackend()
  })

  const calls = (name: string) => backend.invocations().filter((c) => c.name === name)
  const updates = () => calls('updateSettings').map((c) => c.params as unknown[])
  const lastRead = () => calls('getSettings').at(-1)!

  // As the host hands back a restored project: every value as text.
  const RESTORED = { enharmonic: 'flats', showInversions: '1', keyLabels: 'all', maxAlternatives: '10', showHelpBar: '0' }
  const RESTORED_RECORD = { ...SETTINGS_DEFAULTS, enharmonic: 'flats', keyLabels: 'all' }

  async function loadedStore() {
    const settings = await freshStore(backend)
    const loading = settings.init()
    backend.complete(lastRead().resultId, SETTINGS_DEFAULTS)
    await loading
    await nextTick()
    return settings
  }

  /** Lets the page run what is queued: the answer's continuation, then the watch. */
  async function settle() {
    await new Promise((done) => setTimeout(done, 0))
    await nextTick()
  }

  it('reads the settings again and shows them, then writes the restored values with the next change', async () => {
    const settings = await loadedStore()
    expect(backend.listenerCount('settings-restored')).toBe(1)

    backend.emitByBackend('settings-restored', null)
    expect(calls('getSettings')).toHaveLength(2)
    backend.complete(lastRead().resultId, RESTORED)
    await settle()
    expect(storedValues(settings)).toEqual(RESTORED_RECORD)

    settings.showHelpBar = true
    await nextTick()
    // Whatever is written after the restore holds the restored values.
    expect(updates().at(-1)).toEqual([{ ...RESTORED_RECORD, showHelpBar: true }])
    for (const [record] of updates()) expect(record).toMatchObject({ enharmonic: 'flats', keyLabels: 'all' })
    expect(calls('getSettings')).toHaveLength(2)
  })

  it.each([
    ['restored values that differ', RESTORED, { ...RESTORED_RECORD, showHelpBar: true }],
    ['restored values equal to those shown', SETTINGS_DEFAULTS, { ...SETTINGS_DEFAULTS, showHelpBar: true }],
  ])(
    'holds a change made while reading, then writes it once over %s',
    async (_case, answer, written) => {
      const settings = await loadedStore()
      backend.emitByBackend('settings-restored', null)

      settings.showHelpBar = true
      await nextTick()
      // The screen still holds the values before the restore: nothing is written.
      expect(updates()).toEqual([])

      backend.complete(lastRead().resultId, answer)
      await settle()
      expect(storedValues(settings)).toEqual(written)
      expect(updates()).toEqual([[written]])
    },
  )

  it('takes a restore announced while the first read is awaited from a read after it', async () => {
    const settings = await freshStore(backend)
    const loading = settings.init()
    backend.emitByBackend('settings-restored', null)
    backend.emitByBackend('settings-restored', null)

    // The answer may predate the restore: not applied, read once more.
    backend.complete(lastRead().resultId, { ...SETTINGS_DEFAULTS, showHelpBar: true })
    await settle()
    expect(calls('getSettings')).toHaveLength(2)
    expect(settings.showHelpBar).toBe(false)

    backend.complete(lastRead().resultId, RESTORED)
    await loading
    await nextTick()
    expect(storedValues(settings)).toEqual(RESTORED_RECORD)
    expect(calls('getSettings')).toHaveLength(2)
    for (const [record] of updates()) expect(record).toEqual(RESTORED_RECORD)
  })

  it('reads once more for any number of restores announced during a read, and no more after it', async () => {
    const settings = await loadedStore()
    backend.emitByBackend('settings-restored', null)
    backend.emitByBackend('settings-restored', null)
    backend.emitByBackend('settings-restored', null)
    expect(calls('getSettings')).toHaveLength(2)

    backend.complete(lastRead().resultId, SETTINGS_DEFAULTS)
    await settle()
    expect(calls('getSettings')).toHaveLength(3)

    backend.complete(lastRead().resultId, RESTORED)
    await settle()
    await settle()
    expect(storedValues(settings)).toEqual(RESTORED_RECORD)
    expect(calls('getSettings')).toHaveLength(3)
  })
})
