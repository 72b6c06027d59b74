// The page inside the plug-in fed whatever a faulty plug-in could send: random
// "midi-notes" payloads and random settings records. It must never raise an
// error, must always show a chord name or the empty marker, and must not keep
// what it was sent.
import type { Page } from '@playwright/test'
import { test, expect, parts, fakePluginHost, sendNotes, nativeCalls } from './fixtures'

const EVENTS = 10_000
const ROUNDS = 4
// After the warm-up the heap after a full GC still grows by a few hundred KiB,
// mostly code the JIT compiles; a page that kept anything per event (its list,
// a node) would pass this bound, about 100 bytes per event.
const HEAP_GROWTH_LIMIT = 1024 * 1024

/** What one round of events in the page found wrong; empty when nothing was. */
interface RoundResult {
  events: number
  failures: string[]
  failureCount: number
}

/** Collects console errors and warnings, which Vue uses for errors it catches itself. */
function watchConsole(page: Page): string[] {
  const messages: string[] = []
  page.on('console', (message) => {
    // The browser asks for a favicon the page does not have.
    if (message.location().url.endsWith('/favicon.ico')) return
    if (message.type() === 'error' || message.type() === 'warning') messages.push(message.text())
  })
  return messages
}

interface Round {
  count: number
  seed: number
  /** Instead of random lists, each of the 4096 pitch-class sets on one octave in turn. */
  everySet?: boolean
}

/**
 * Runs in the page: sends `count` random payloads as "midi-notes", each in a
 * task of its own as the plug-in's timer does, now and then a stray
 * "__juce__complete", and after each one checks what the page shows.
 */
async function feedRandomEvents({ count, seed, everySet = false }: Round): Promise<RoundResult> {
  const backend = (window as unknown as { __JUCE__: { backend: { emitByBackend: (id: string, text: string) => void } } })
    .__JUCE__.backend

  let state = seed >>> 0
  const random = () => {
    state = (state + 0x6d2b79f5) >>> 0
    let t = state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
  const int = (from: number, to: number) => from + Math.floor(random() * (to - from + 1))
  const pick = <T>(items: readonly T[]): T => items[Math.floor(random() * items.length)]!
  const notes = (length: number) => Array.from({ length }, () => int(0, 127))
  const shuffled = <T>(items: T[]) => items.map((v) => [random(), v] as const).sort((a, b) => a[0] - b[0]).map((p) => p[1])
  const all128 = Array.from({ length: 128 }, (_, i) => i)
  const junk = (): unknown =>
    pick<() => unknown>([
      () => -1,
      () => 128,
      () => int(-1e9, 1e9),
      () => 1e21,
      () => -0,
      () => int(0, 127) + 0.5,
      () => String(int(0, 127)),
      () => null,
      () => true,
      () => [int(0, 127)],
      () => ({ note: int(0, 127) }),
    ])()

  // Each kind gives one payload: what a correct plug-in sends, then what a
  // faulty one might.
  const kinds: Array<() => unknown> = [
    () => [],
    () => all128,
    () => [...new Set(notes(int(1, 12)))].sort((a, b) => a - b),
    () => notes(int(2, 12)).concat(notes(int(1, 4))), // duplicates, unsorted
    () => shuffled(all128),
    () => all128.concat(all128),
    () => notes(int(1, 6)).flatMap((n) => [n, junk()]),
    () => Array.from({ length: int(1, 8) }, junk),
    () => notes(int(200, 1000)),
    () => pick<unknown>([null, 60, 'notes', true, {}, { notes: [60, 64, 67] }, { length: 3 }, [[60, 64, 67]]]),
  ]

  // What the page should show for a payload: the distinct whole numbers 0-127
  // of a list; anything that is not a list changes nothing.
  let held: number[] = []
  const expectedAfter = (payload: unknown): number[] => {
    if (!Array.isArray(payload)) return held
    const set = new Set<number>()
    for (const v of payload) if (typeof v === 'number' && Number.isInteger(v) && v >= 0 && v <= 127) set.add(v)
    return [...set]
  }

  const chordName = document.querySelector('span.font-display.text-4xl')!
  const display = chordName.closest('div.shimmer')!
  const keysBox = [...document.querySelectorAll('div.grid-cols-2 > div')].find(
    (box) => box.querySelector('span')?.textContent === 'Keys',
  )!
  // A pitch class with its accidentals, or the root of notes that form no
  // known chord, then whatever quality and slash follow.
  const namePattern = /^(?:[A-G](?:#|b)*|\u2013)(?:\S.*)?$/
  const brokenText = /undefined|NaN|null|\[object|Infinity/

  const failures: string[] = []
  let failureCount = 0
  const fail = (what: string, payload: unknown) => {
    failureCount++
    if (failures.length < 20) failures.push(`${what} after ${JSON.stringify(payload)?.slice(0, 200)}`)
  }
  const channel = new MessageChannel()
  const nextTask = () =>
    new Promise<void>((resolve) => {
      channel.port1.onmessage = () => resolve()
      channel.port2.postMessage(null)
    })

  // Start from a known state: the previous round left whatever it sent last.
  backend.emitByBackend('midi-notes', '[]')
  await nextTask()

  for (let i = 0; i < count; i++) {
    if (i % 50 === 49) {
      // A completion nobody waits for, or one that is not even an object.
      const stray = pick<unknown>([null, 7, 'done', { promiseId: int(0, 20), result: kinds[int(0, 9)]!() }, { result: {} }])
      try {
        backend.emitByBackend('__juce__complete', JSON.stringify(stray))
      } catch (error) {
        fail(`"__juce__complete" threw ${String(error)}`, stray)
      }
    }

    const payload = everySet ? [...Array(12).keys()].filter((c) => i & (1 << c)).map((c) => 60 + c) : pick(kinds)()
    try {
      backend.emitByBackend('midi-notes', JSON.stringify(payload))
    } catch (error) {
      fail(`"midi-notes" threw ${String(error)}`, payload)
    }
    held = expectedAfter(payload)
    await nextTask()

    const name = chordName.textContent?.trim() ?? ''
    if (name !== '\u2014' && !namePattern.test(name)) fail(`chord name "${name}"`, payload)
    if (held.length > 0 && name === '\u2014') fail('the empty marker while notes are held', payload)
    const text = display.textContent ?? ''
    if (brokenText.test(text)) fail(`display text "${text}"`, payload)
    // The keyboard shows C2 (36) to B5 (83).
    const lit = document.querySelectorAll('[aria-pressed="true"]').length
    const litExpected = held.filter((n) => n >= 36 && n <= 83).length
    if (lit !== litExpected) fail(`${lit} keys lit, not ${litExpected}`, payload)
    const keys = keysBox.querySelectorAll('span')[1]?.textContent?.trim() ?? ''
    if (held.length > 0 && keys !== String(held.length)) fail(`"Keys" shows "${keys}", not ${held.length}`, payload)
  }
  return { events: count, failures, failureCount }
}

// Records the plug-in might answer "getSettings" with after a faulty restore.
const SETTINGS_CASES: Array<[string, unknown]> = [
  ['null', null],
  ['a number', 42],
  ['a text', 'enharmonic=flats'],
  ['a list', [{ enharmonic: 'flats' }]],
  ['an empty object', {}],
  ['every value null', { enharmonic: null, showInversions: null, keyLabels: null, maxAlternatives: null, showHelpBar: null }],
  [
    'nested objects',
    {
      enharmonic: { value: 'flats' },
      showInversions: { value: true },
      keyLabels: ['all'],
      maxAlternatives: { count: 3 },
      showHelpBar: [[true]],
    },
  ],
  [
    'numbers everywhere',
    { enharmonic: 1, showInversions: 2, keyLabels: 0, maxAlternatives: -3.5, showHelpBar: 1e308 },
  ],
  [
    'texts out of range',
    { enharmonic: 'FLATS', showInversions: 'yes', keyLabels: '', maxAlternatives: '99999999999999999999', showHelpBar: ' 1' },
  ],
  ['a huge count', { maxAlternatives: 1e308 }],
  ['only unknown keys', { colour: 'red', showhelpbar: true, ShowHelpBar: '1' }],
]

/** A random settings record: random keys, known or not, with random values of any JSON type. */
function randomSettings(random: () => number): unknown {
  const pick = <T>(items: readonly T[]): T => items[Math.floor(random() * items.length)]!
  const value = (depth: number): unknown =>
    pick<() => unknown>([
      () => null,
      () => random() < 0.5,
      () => Math.floor(random() * 40) - 10,
      () => random() * 1e6,
      () => pick(['', '0', '1', '10', 'sharps', 'flats', 'none', 'octaves', 'all', 'true', '-1', 'x'.repeat(500)]),
      () => (depth > 2 ? null : Array.from({ length: Math.floor(random() * 3) }, () => value(depth + 1))),
      () => (depth > 2 ? {} : { enharmonic: value(depth + 1), nested: value(depth + 1) }),
    ])()
  const keys = ['enharmonic', 'showInversions', 'keyLabels', 'maxAlternatives', 'showHelpBar', 'other']
  if (random() < 0.15) return value(0)
  return Object.fromEntries(keys.filter(() => random() < 0.7).map((key) => [key, value(0)]))
}

/** Checks that the settings the page shows and writes back are of the settings' own types. */
async function expectSaneSettings(page: Page) {
  const p = parts(page)
  for (const label of ['Enharmonic spelling', 'All key names in piano roll', 'Show help bar']) {
    await expect(p.switchFor(label)).toHaveAttribute('aria-checked', /^(true|false)$/)
  }
  for (const call of await nativeCalls(page, 'updateSettings')) {
    const [record] = call.params as [Record<string, unknown>]
    expect(Object.keys(record)).toEqual(['enharmonic', 'showInversions', 'keyLabels', 'maxAlternatives', 'showHelpBar'])
    expect(['sharps', 'flats']).toContain(record.enharmonic)
    expect(['none', 'octaves', 'all']).toContain(record.keyLabels)
    expect(typeof record.showInversions).toBe('boolean')
    expect(typeof record.showHelpBar).toBe('boolean')
    expect(Number.isInteger(record.maxAlternatives) && (record.maxAlternatives as number) >= 0).toBe(true)
  }
}

/** A few notes lists, each of which must show a chord name. */
async function expectChordsShown(page: Page) {
  const p = parts(page)
  for (const [notes, name] of [
    [[60, 64, 67], 'Cmaj'],
    [[57, 60, 64, 67], 'Amin7'],
    [[], null],
  ] as const) {
    await sendNotes(page, [...notes])
    if (name !== null) await expect(p.chordName).toHaveText(new RegExp(`^${name}`))
  }
}

/** Opens the page in a fake plug-in whose "getSettings" answers with this record, then checks it works. */
async function expectWorkingWithSettings(page: Page, settings: unknown) {
  await fakePluginHost(page, { settings })
  await page.goto('/')
  await expect.poll(() => nativeCalls(page, 'getSettings')).toHaveLength(1)
  await page.evaluate(() => new Promise((done) => setTimeout(done, 50)))
  await expectChordsShown(page)
  await expectSaneSettings(page)
}

test.describe('hostile input from the plug-in', () => {
  test(`${EVENTS} random "midi-notes" events: no error, always a name or "—", no heap growth`, async ({ page }) => {
    test.setTimeout(5 * 60 * 1000)
    const consoleMessages = watchConsole(page)
    await fakePluginHost(page, {
      settings: { enharmonic: { nested: 'flats' }, showInversions: 'yes', keyLabels: null, maxAlternatives: -5, showHelpBar: [1] },
    })
    await page.goto('/')
    await page.waitForFunction(() => document.querySelectorAll('[aria-pressed]').length === 48)

    const cdp = await page.context().newCDPSession(page)
    const heapAfterGc = async () => {
      await cdp.send('HeapProfiler.collectGarbage')
      await cdp.send('HeapProfiler.collectGarbage')
      return (await cdp.send('Runtime.getHeapUsage')).usedSize
    }

    // Defined in the page once, so that each round sends only its arguments.
    await page.evaluate(`window.feedRandomEvents = ${feedRandomEvents.toString()}`)
    const feed = (round: Round) =>
      page.evaluate((r) => (window as unknown as { feedRandomEvents: typeof feedRandomEvents }).feedRandomEvents(r), round)

    // First every pitch-class set and some random lists: the JIT and the
    // music model's caches, which hold at most one entry per set, fill up.
    // The heap is measured from there on.
    for (const warmUp of [{ count: 4096, seed: 1, everySet: true }, { count: 500, seed: 2 }]) {
      expect((await feed(warmUp)).failures).toEqual([])
    }
    const heap = [await heapAfterGc()]
    let events = 0
    for (let round = 0; round < ROUNDS; round++) {
      const result = await feed({ count: EVENTS / ROUNDS, seed: 100 + round })
      expect(result.failures, `round ${round + 1}: ${result.failureCount} failures`).toEqual([])
      events += result.events
      heap.push(await heapAfterGc())
    }
    expect(events).toBe(EVENTS)
    expect(consoleMessages).toEqual([])

    const kib = (bytes: number) => `${Math.round(bytes / 1024)} KiB`
    await test.info().attach('heap after GC, per round', { body: heap.map(kib).join(', '), contentType: 'text/plain' })
    expect(heap.at(-1)! - heap[0]!, `heap per round: ${heap.map(kib).join(', ')}`).toBeLessThan(HEAP_GROWTH_LIMIT)

    // Still following the notes afterwards.
    await sendNotes(page, [60, 64, 67])
    await expect(parts(page).chordName).toHaveText('Cmaj')
  })

  test.describe('a "getSettings" answer of any shape', () => {
    for (const [what, settings] of SETTINGS_CASES) {
      test(`${what}: the page works and writes back a proper record`, async ({ page }) => {
        const consoleMessages = watchConsole(page)
        await expectWorkingWithSettings(page, settings)
        expect(consoleMessages).toEqual([])
      })
    }

    test('random records', async ({ context }) => {
      test.setTimeout(3 * 60 * 1000)
      let seed = 0x9e3779b9
      const random = () => {
        seed = (Math.imul(seed, 1103515245) + 12345) >>> 0
        return seed / 4294967296
      }
      for (let i = 0; i < 30; i++) {
        const settings = randomSettings(random)
        const page = await context.newPage()
        const errors: string[] = []
        page.on('pageerror', (error) => errors.push(error.message))
        const consoleMessages = watchConsole(page)
        await expectWorkingWithSettings(page, settings)
        expect([...errors, ...consoleMessages], JSON.stringify(settings)).toEqual([])
        await page.close()
      }
    })
  })
})
