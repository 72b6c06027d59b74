import { test as base, expect, type Page } from '@playwright/test'
import { startServer } from './serve.mjs'

export { expect }

/** What the fake plug-in answers. */
export interface FakeHostOptions {
  /** The record "getSettings" answers with. */
  settings?: unknown
  /** When false, "getSettings" waits until the test calls answerGetSettings. */
  answerSettings?: boolean
}

export interface NativeCall {
  name: string
  params: unknown[]
  resultId: number
}

interface FakeHost {
  sent: Array<{ eventId: string; payload: unknown }>
  answerGetSettings: () => void
}

// Runs in the page before any of its scripts, as the plug-in's web view does:
// a window.__JUCE__ with the framework's backend and the two native functions.
function installFakeJuce(options: FakeHostOptions) {
  type Listener = (payload: unknown) => void
  const listeners = new Map<string, Map<number, Listener>>()
  const nextHandle = new Map<string, number>()
  const sent: FakeHost['sent'] = []
  const waitingGetSettings: number[] = []

  // Completions come back as a later task, never within the call. A message
  // channel, not a timer, so the tests' fake clock does not hold them back.
  const channel = new MessageChannel()
  const queued: Array<() => void> = []
  channel.port1.onmessage = () => queued.shift()?.()
  const later = (job: () => void) => {
    queued.push(job)
    channel.port2.postMessage(null)
  }

  const backend = {
    addEventListener(eventId: string, fn: Listener) {
      const id = nextHandle.get(eventId) ?? 0
      nextHandle.set(eventId, id + 1)
      if (!listeners.has(eventId)) listeners.set(eventId, new Map())
      listeners.get(eventId)!.set(id, fn)
      return [eventId, id]
    },
    removeEventListener([eventId, id]: [string, number]) {
      listeners.get(eventId)?.delete(id)
    },
    emitEvent(eventId: string, object: unknown) {
      // The framework carries events as JSON text.
      const payload = JSON.parse(JSON.stringify({ payload: object })).payload
      sent.push({ eventId, payload })
      if (eventId !== '__juce__invoke') return
      const { name, resultId } = payload
      if (name === 'getSettings') {
        if (options.answerSettings === false) waitingGetSettings.push(resultId)
        else later(() => complete(resultId, options.settings ?? null))
      } else if (name === 'updateSettings') {
        later(() => complete(resultId, null))
      }
    },
    emitByBackend(eventId: string, text: string) {
      const value = JSON.parse(text)
      for (const fn of [...(listeners.get(eventId)?.values() ?? [])]) fn(value)
    },
  }

  function complete(promiseId: number, result: unknown) {
    backend.emitByBackend('__juce__complete', JSON.stringify({ promiseId, result }))
  }

  const host: FakeHost = {
    sent,
    answerGetSettings() {
      for (const id of waitingGetSettings.splice(0)) complete(id, options.settings ?? null)
    },
  }
  Object.assign(window, {
    __JUCE__: {
      postMessage() {},
      backend,
      initialisationData: { __juce__functions: ['getSettings', 'updateSettings'] },
    },
    __fakeHost: host,
  })
}

/** Makes the page believe it runs inside the plug-in; call before goto. */
export async function fakePluginHost(page: Page, options: FakeHostOptions = {}) {
  await page.addInitScript(installFakeJuce, options)
}

/** Sends the held notes as the plug-in's timer does, as JSON text. */
export async function sendNotes(page: Page, notes: number[]) {
  await page.evaluate((text) => {
    const juce = (window as unknown as { __JUCE__: { backend: { emitByBackend: (id: string, text: string) => void } } })
      .__JUCE__
    juce.backend.emitByBackend('midi-notes', text)
  }, JSON.stringify(notes))
}

/** The native calls the page has made, in order. */
export async function nativeCalls(page: Page, name?: string): Promise<NativeCall[]> {
  const sent = await page.evaluate(() => (window as unknown as { __fakeHost: FakeHost }).__fakeHost.sent)
  return sent
    .filter((event) => event.eventId === '__juce__invoke')
    .map((event) => event.payload as NativeCall)
    .filter((call) => name === undefined || call.name === name)
}

export async function answerGetSettings(page: Page) {
  await page.evaluate(() => (window as unknown as { __fakeHost: FakeHost }).__fakeHost.answerGetSettings())
}

/** Stops the fake clock where it is, so the tests move time themselves. */
export async function pauseClock(page: Page) {
  const now = await page.evaluate(() => Date.now())
  await page.clock.pauseAt(now + 1000)
}

/** The page's parts, found the way a user would point at them. */
export function parts(page: Page) {
  const detailBox = (label: string) =>
    page.locator('div.grid-cols-2 > div').filter({ has: page.locator(`span:text-is("${label}")`) })
  const alternatives = page.locator('aside').filter({ has: page.getByRole('heading', { name: 'Alternatives' }) })
  return {
    chordName: page.locator('span.font-display.text-4xl'),
    chordRoot: page.locator('span.font-display.text-4xl > span').first(),
    detail: (label: string) => detailBox(label).locator('span').nth(1),
    detailBoxes: page.locator('div.grid-cols-2 > div'),
    alternatives,
    alternativeNames: alternatives.locator('div.justify-between > span'),
    key: (name: string) => page.locator(`[aria-label="${name}"]`),
    keys: page.locator('[aria-pressed]'),
    pressedKeys: page.locator('[aria-pressed="true"]'),
    switchFor: (label: string) => page.locator('label').filter({ hasText: label }).getByRole('switch'),
    rowText: (label: string) => page.locator('label > span', { hasText: label }),
    helpBar: page.locator('#app div.text-sm.text-taupe-400'),
    search: page.getByLabel('Chord name'),
    logo: page.locator('header > div').first(),
    dialog: page.locator('dialog'),
    app: page.locator('#app'),
  }
}

/** Names of keys marked by the search, without their octave numbers. */
export async function markedPitchClasses(page: Page): Promise<string[]> {
  const names = await page
    .locator('.bg-amber-500[aria-label], .bg-amber-700[aria-label]')
    .evaluateAll((keys) => keys.map((key) => key.getAttribute('aria-label')!.replace(/-?\d+$/, '')))
  return [...new Set(names)].sort()
}

export const test = base.extend<{ pageErrors: Error[] }, { pageServer: string }>({
  pageServer: [
    async ({}, use) => {
      const server = await startServer()
      await use(server.url)
      await server.close()
    },
    { scope: 'worker' },
  ],
  baseURL: async ({ pageServer }, use) => {
    await use(pageServer)
  },
  // Every test also checks that the page raised no error.
  pageErrors: [
    async ({ page }, use) => {
      const errors: Error[] = []
      page.on('pageerror', (error) => errors.push(error))
      await use(errors)
      expect(errors, 'errors raised in the page').toEqual([])
    },
    { auto: true },
  ],
})
