// A stand-in for the framework's page-side objects, recording what the page sends.

export interface EmittedEvent {
  eventId: string
  payload: unknown
}

export class FakeBackend {
  readonly emitted: EmittedEvent[] = []
  private readonly listeners = new Map<string, Array<(payload: unknown) => void>>()

  emitEvent(eventId: string, payload: unknown): void {
    // The framework sends JSON text: keep what would survive that trip.
    this.emitted.push({ eventId, payload: JSON.parse(JSON.stringify(payload)) })
  }

  addEventListener(eventId: string, fn: (payload: unknown) => void): [string, number] {
    const list = this.listeners.get(eventId) ?? []
    list.push(fn)
    this.listeners.set(eventId, list)
    return [eventId, list.length - 1]
  }

  removeEventListener(): void {}

  listenerCount(eventId: string): number {
    return this.listeners.get(eventId)?.length ?? 0
  }

  /** Delivers an event as the plug-in would: to every listener of the id, in order. */
  emitByBackend(eventId: string, payload: unknown): void {
    for (const fn of this.listeners.get(eventId) ?? []) fn(payload)
  }

  invocations(): Array<{ name: string; params: unknown; resultId: number }> {
    return this.emitted
      .filter((e) => e.eventId === '__juce__invoke')
      .map((e) => e.payload as { name: string; params: unknown; resultId: number })
  }

  /** The n-th native call sent so far; fails the test when there is none. */
  invocation(n = 0): { name: string; params: unknown; resultId: number } {
    const call = this.invocations()[n]
    if (!call) throw new Error(`no native call #${n} was sent`)
    return call
  }

  complete(promiseId: unknown, result: unknown): void {
    this.emitByBackend('__juce__complete', { promiseId, result })
  }
}

/** Sets or removes window.__JUCE__; do this before importing the module under test. */
export function installJuce(backend: FakeBackend | undefined): void {
  if (backend) {
    window.__JUCE__ = {
      backend,
      initialisationData: { __juce__functions: ['getSettings', 'updateSettings'] },
    }
  } else {
    delete window.__JUCE__
  }
}
