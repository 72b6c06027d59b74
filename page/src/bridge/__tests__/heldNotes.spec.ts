import { afterEach, describe, expect, it, vi } from 'vitest'
import { toHeldNotes } from '../heldNotes'
import { FakeBackend, installJuce } from './fakeJuce'

const ALL_NOTES = Array.from({ length: 128 }, (_, i) => i)

describe('held notes from a "midi-notes" payload', () => {
  it.each<[string, unknown[]]>([
    ['an empty list', []],
    ['one note', [60]],
    ['a chord, ascending', [48, 55, 64, 71]],
    ['the lowest and highest notes', [0, 127]],
    ['all 128 notes', ALL_NOTES],
  ])('takes a proper list as it is: %s', (_case, payload) => {
    expect(toHeldNotes(payload)).toBe(payload)
  })

  it.each<[string, unknown[], number[]]>([
    ['unsorted', [67, 60, 64], [60, 64, 67]],
    ['duplicates', [60, 60, 64, 64, 64], [60, 64]],
    ['all 128 twice, descending', [...ALL_NOTES, ...ALL_NOTES].reverse(), ALL_NOTES],
    ['numbers outside 0-127', [-1, 60, 128, 1000, -1e9, 1e21], [60]],
    ['fractions', [60.5, 64, 0.1], [64]],
    ['minus zero', [-0, 12], [0, 12]],
    ['texts, null, booleans', ['60', null, true, false, 64, ''], [64]],
    ['lists and objects', [[60], { note: 62 }, 67], [67]],
    ['nothing usable', ['C', null, [], {}], []],
  ])('keeps only the whole numbers 0-127, ascending, each once: %s', (_case, payload, notes) => {
    const held = toHeldNotes(payload)
    expect(held).toEqual(notes)
    expect(held?.some((n) => Object.is(n, -0))).toBe(false)
  })

  it.each<[string, unknown]>([
    ['null', null],
    ['undefined', undefined],
    ['a number', 60],
    ['a text', '60,64,67'],
    ['a boolean', true],
    ['an object', { notes: [60, 64, 67] }],
    ['an object that looks like a list', { length: 2, 0: 60, 1: 64 }],
  ])('gives null for a payload that is not a list: %s', (_case, payload) => {
    expect(toHeldNotes(payload)).toBeNull()
  })
})

describe('following the held notes', () => {
  /** The module as a page loads it, inside the plug-in or not. */
  async function follow(backend: FakeBackend | undefined) {
    installJuce(backend)
    vi.resetModules()
    const { followHeldNotes } = await import('../heldNotes')
    const received: number[][] = []
    followHeldNotes((notes) => received.push(notes))
    return received
  }

  afterEach(() => installJuce(undefined))

  it('outside the plug-in shows the demonstration chord once and listens for nothing', async () => {
    expect(await follow(undefined)).toEqual([[45, 50, 54, 59, 60]])
  })

  it('inside passes every "midi-notes" event on, cleaned, and drops one without a list', async () => {
    const backend = new FakeBackend()
    const received = await follow(backend)
    expect(received).toEqual([])
    expect(backend.listenerCount('midi-notes')).toBe(1)

    const chord = [48, 55, 64]
    backend.emitByBackend('midi-notes', chord)
    backend.emitByBackend('midi-notes', [67, 60, 64, 60])
    backend.emitByBackend('midi-notes', { notes: [60] })
    backend.emitByBackend('midi-notes', [])
    expect(received).toEqual([chord, [60, 64, 67], []])
    expect(received[0]).toBe(chord)
  })

  it('inside passes a resent list on only when its notes differ from the last passed', async () => {
    const backend = new FakeBackend()
    const received = await follow(backend)

    // Held still: the plug-in resends the same notes on every tick.
    backend.emitByBackend('midi-notes', [60, 64, 67])
    backend.emitByBackend('midi-notes', [60, 64, 67])
    backend.emitByBackend('midi-notes', [67, 64, 60, 60])
    // A dropped event does not count as the last list.
    backend.emitByBackend('midi-notes', 'garbage')
    backend.emitByBackend('midi-notes', [60, 64, 67])
    // A change, the same size; then released, and released still.
    backend.emitByBackend('midi-notes', [60, 63, 67])
    backend.emitByBackend('midi-notes', [])
    backend.emitByBackend('midi-notes', [])
    // The same chord again after the release is a change.
    backend.emitByBackend('midi-notes', [60, 63, 67])
    expect(received).toEqual([[60, 64, 67], [60, 63, 67], [], [60, 63, 67]])
  })
})
