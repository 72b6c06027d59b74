import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { FakeBackend, installJuce } from './fakeJuce'

type Bridge = typeof import('../juce')

async function loadBridge(backend: FakeBackend | undefined): Promise<Bridge> {
  installJuce(backend)
  vi.resetModules()
  return import('../juce')
}

async function settled(promise: Promise<unknown>): Promise<boolean> {
  let done = false
  void promise.then(() => (done = true))
  await new Promise((resolve) => setTimeout(resolve, 0))
  return done
}

afterEach(() => installJuce(undefined))

describe('deciding where the page runs', () => {
  it('is inside the plug-in when __JUCE__ exists as the module loads', async () => {
    const bridge = await loadBridge(new FakeBackend())
    expect(bridge.insidePlugin).toBe(true)
    installJuce(undefined)
    expect(bridge.insidePlugin).toBe(true)
    expect(bridge.isJucePresent()).toBe(false)
  })

  it('is outside when __JUCE__ is absent as the module loads', async () => {
    const bridge = await loadBridge(undefined)
    expect(bridge.insidePlugin).toBe(false)
    installJuce(new FakeBackend())
    expect(bridge.insidePlugin).toBe(false)
    expect(bridge.isJucePresent()).toBe(true)
  })
})

describe('native calls', () => {
  let backend: FakeBackend
  let bridge: Bridge

  beforeEach(async () => {
    backend = new FakeBackend()
    bridge = await loadBridge(backend)
  })

  it.each([
    ['no arguments', [], []],
    ['one object', [{ showHelpBar: true }], [{ showHelpBar: true }]],
    ['several values, in order', [1, 'two', null], [1, 'two', null]],
    ['a list as its one argument', [[60, 64]], [[60, 64]]],
  ])('sends params as a list: %s', (_case, args, params) => {
    void bridge.getNativeFunction('updateSettings')(...args)
    const call = backend.invocation()
    expect(call.name).toBe('updateSettings')
    expect(Array.isArray(call.params)).toBe(true)
    expect(call.params).toEqual(params)
    expect(Number.isInteger(call.resultId)).toBe(true)
  })

  it('registers one completion listener, on first use', () => {
    const getSettings = bridge.getNativeFunction('getSettings')
    expect(backend.listenerCount('__juce__complete')).toBe(0)
    void getSettings()
    void getSettings()
    void bridge.getNativeFunction('updateSettings')({})
    expect(backend.listenerCount('__juce__complete')).toBe(1)
  })

  it('gives waiting calls distinct ids and resolves completions arriving out of order', async () => {
    const call = bridge.getNativeFunction('getSettings')
    const first = call()
    const second = call()
    const third = call()
    const ids = backend.invocations().map((c) => c.resultId)
    expect(new Set(ids).size).toBe(3)

    backend.complete(ids[2], 'third')
    backend.complete(ids[0], { enharmonic: 'flats' })
    backend.complete(ids[1], null)

    await expect(first).resolves.toEqual({ enharmonic: 'flats' })
    await expect(second).resolves.toBeNull()
    await expect(third).resolves.toBe('third')
  })

  it.each([
    ['an unknown id', (b: FakeBackend) => b.complete(9999, 'x')],
    ['an id as text', (b: FakeBackend, id: number) => b.complete(String(id), 'x')],
    ['a payload that is not an object', (b: FakeBackend) => b.emitByBackend('__juce__complete', 7)],
    ['a null payload', (b: FakeBackend) => b.emitByBackend('__juce__complete', null)],
  ])('ignores a completion with %s and keeps the call waiting', async (_case, send) => {
    const pending = bridge.getNativeFunction('getSettings')()
    const { resultId } = backend.invocation()
    send(backend, resultId)
    expect(await settled(pending)).toBe(false)

    backend.complete(resultId, 'late')
    await expect(pending).resolves.toBe('late')
  })

  it('resolves a call once and ignores a repeated completion for it', async () => {
    const call = bridge.getNativeFunction('getSettings')
    const first = call()
    const { resultId } = backend.invocation()
    backend.complete(resultId, 'one')
    backend.complete(resultId, 'two')
    await expect(first).resolves.toBe('one')
  })

  it('resolves with null when the completion carries no result', async () => {
    const pending = bridge.getNativeFunction('updateSettings')({})
    backend.emitByBackend('__juce__complete', { promiseId: backend.invocation().resultId })
    await expect(pending).resolves.toBeNull()
  })

  it('never rejects: a call without completion stays pending', async () => {
    const pending = bridge.getNativeFunction('getSettings')()
    const rejected = vi.fn()
    pending.catch(rejected)
    expect(await settled(pending)).toBe(false)
    expect(rejected).not.toHaveBeenCalled()
  })

  it('hands plug-in events to the backend listener', () => {
    const fn = vi.fn()
    bridge.addPluginEventListener('midi-notes', fn)
    backend.emitByBackend('midi-notes', [60, 64, 67])
    expect(fn).toHaveBeenCalledWith([60, 64, 67])
  })
})

describe('outside the plug-in', () => {
  it('refuses native calls instead of sending them nowhere', async () => {
    const bridge = await loadBridge(undefined)
    expect(() => bridge.getNativeFunction('getSettings')()).toThrow()
  })
})
