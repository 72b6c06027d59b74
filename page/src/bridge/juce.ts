// The page side of the framework's web-view bridge. Nothing else on the page
// touches window.__JUCE__: callers ask this module.

export type JuceEventHandle = unknown

export interface JuceBackend {
  emitEvent(eventId: string, payload: unknown): void
  addEventListener(eventId: string, fn: (payload: unknown) => void): JuceEventHandle
  removeEventListener(handle: JuceEventHandle): void
}

export interface JuceGlobal {
  backend: JuceBackend
  initialisationData: Record<string, unknown>
}

declare global {
  interface Window {
    __JUCE__?: JuceGlobal
  }
}

function currentJuce(): JuceGlobal | undefined {
  return typeof window !== 'undefined' && window.__JUCE__ ? window.__JUCE__ : undefined
}

/**
 * Whether the page runs inside the plug-in. The web view defines __JUCE__
 * before any page script runs, so one look when this module loads is enough.
 */
export const insidePlugin: boolean = currentJuce() !== undefined

/** Looks again on every call; for code that must follow the global itself. */
export function isJucePresent(): boolean {
  return currentJuce() !== undefined
}

function backend(): JuceBackend {
  const juce = currentJuce()
  if (!juce) throw new Error('The plug-in bridge is not available outside the plug-in.')
  return juce.backend
}

/** Registers a listener for an event the plug-in sends; returns its handle. */
export function addPluginEventListener(
  eventId: string,
  fn: (payload: unknown) => void,
): JuceEventHandle {
  return backend().addEventListener(eventId, fn)
}

type Resolve = (result: unknown) => void

const waiting = new Map<number, Resolve>()
let nextResultId = 0
let completionListener = false

function onCompletion(payload: unknown): void {
  if (typeof payload !== 'object' || payload === null) return
  const { promiseId, result } = payload as { promiseId?: unknown; result?: unknown }
  if (typeof promiseId !== 'number') return
  const resolve = waiting.get(promiseId)
  if (!resolve) return
  waiting.delete(promiseId)
  resolve(result === undefined ? null : result)
}

function takeResultId(): number {
  // Ids only need to be unique among the calls still waiting; stay within
  // the plug-in side's 32-bit integers.
  do {
    nextResultId = nextResultId >= 0x7fffffff ? 0 : nextResultId + 1
  } while (waiting.has(nextResultId))
  return nextResultId
}

/**
 * A caller of the plug-in's native function `name`. Each call resolves with
 * the function's result; a call the plug-in never completes stays pending.
 */
export function getNativeFunction(name: string): (...args: unknown[]) => Promise<unknown> {
  return (...args: unknown[]) => {
    const target = backend()
    if (!completionListener) {
      target.addEventListener('__juce__complete', onCompletion)
      completionListener = true
    }
    const resultId = takeResultId()
    const promise = new Promise<unknown>((resolve) => waiting.set(resultId, resolve))
    // The plug-in side takes params only as a list; anything else is fatal there.
    try {
      target.emitEvent('__juce__invoke', { name, params: Array.from(args), resultId })
    } catch (error) {
      waiting.delete(resultId)
      throw error
    }
    return promise
  }
}
