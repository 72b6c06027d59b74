// How much main-thread time the page spends on each "midi-notes" event, with
// the plug-in's 33 ms rate and a mix of held-note patterns.
//
//   npm run build && npm run bench:e2e
//
// Prints the time per event (p50, p95, max), long tasks, DOM child-list
// changes while the notes stay the same, and the JS heap over 10,000 events.
// With QUILLARENT_BENCH_JSON=<file> it also writes the main figures there.
import { writeFileSync } from 'node:fs'
import { test, expect, fakePluginHost } from './fixtures'

const PACED_SECONDS = 30
const HEAP_EVENTS = 10_000

interface PacedResult {
  scenarios: Record<string, { script: number[]; withLayout: number[] }>
  steadyChildListChanges: Record<string, number>
  longTasks: number[]
  longFrames: number[]
  events: number
}

test('main-thread cost of "midi-notes"', async ({ page }) => {
  test.setTimeout(10 * 60 * 1000)
  await fakePluginHost(page, {
    settings: { enharmonic: 'sharps', showInversions: true, keyLabels: 'all', maxAlternatives: 10, showHelpBar: true },
  })
  await page.goto('/')
  await page.waitForFunction(() => document.querySelectorAll('[aria-pressed]').length === 48)

  // Runs in the page: the whole paced run, so the test's own round trips do
  // not disturb the timing.
  const paced: PacedResult = await page.evaluate(async (seconds) => {
    const emit = (notes: number[]) =>
      (window as unknown as { __JUCE__: { backend: { emitByBackend: (id: string, t: string) => void } } }).__JUCE__.backend.emitByBackend(
        'midi-notes',
        JSON.stringify(notes),
      )

    let seed = 0x2545f491
    const random = () => {
      seed = (seed + 0x6d2b79f5) >>> 0
      let t = seed
      t = Math.imul(t ^ (t >>> 15), t | 1)
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296
    }
    const chords = [
      [60, 64, 67],
      [57, 60, 64, 67],
      [45, 50, 54, 59, 60],
      [62, 65, 69, 72],
      [55, 59, 62, 65, 69],
      [60, 65, 67, 70, 73],
      [48, 55, 64, 71, 74],
      [61, 65, 68, 71],
    ]
    const manyClasses = () => {
      const count = 8 + Math.floor(random() * 4)
      const classes = [...Array(12).keys()].sort(() => random() - 0.5).slice(0, count)
      return classes.map((pc) => 36 + pc + 12 * Math.floor(random() * 4)).sort((a, b) => a - b)
    }
    const all128 = [...Array(128).keys()]

    // Each scenario gives the notes for tick i; "steady" ones resend one list.
    const scenarios: Array<[string, (i: number) => number[], boolean]> = [
      ['steady chord', () => [57, 60, 64, 67], true],
      ['change every tick', (i) => chords[i % chords.length]!, false],
      ['releases', (i) => (i % 8 < 4 ? chords[(i >> 3) % chords.length]! : []), false],
      ['all 128 notes', () => all128, true],
      ['8-11 pitch classes', () => manyClasses(), false],
    ]

    let childListChanges = 0
    new MutationObserver((records) => {
      for (const r of records) if (r.type === 'childList') childListChanges++
    }).observe(document.querySelector('#app')!, { childList: true, subtree: true })

    const longTasks: number[] = []
    const longFrames: number[] = []
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) longTasks.push(e.duration)
    }).observe({ type: 'longtask' })
    try {
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) longFrames.push(e.duration)
      }).observe({ type: 'long-animation-frame' })
    } catch {
      // not offered by this engine
    }

    const result: PacedResult = {
      scenarios: {},
      steadyChildListChanges: {},
      longTasks,
      longFrames,
      events: 0,
    }
    const ticksPerScenario = Math.round((seconds * 1000) / 33 / scenarios.length)

    // Warm up the JIT and the page's caches first, unmeasured.
    for (let i = 0; i < 300; i++) {
      emit(i % 2 ? manyClasses() : chords[i % chords.length]!)
      await Promise.resolve()
    }
    await new Promise((done) => setTimeout(done, 300))
    longTasks.length = 0
    longFrames.length = 0

    for (const [name, notesFor, steady] of scenarios) {
      const script: number[] = []
      const withLayout: number[] = []
      result.scenarios[name] = { script, withLayout }
      await new Promise<void>((done) => {
        let i = 0
        const timer = setInterval(() => {
          // A steady list settles after the first ticks and the 100 ms
          // timers; from then on count what changes in the DOM.
          if (steady && i === 10) childListChanges = 0
          const notes = notesFor(i)
          const start = performance.now()
          emit(notes)
          // Vue's update runs as a microtask queued by the emit: wait past it.
          void Promise.resolve().then(() => {
            const scripted = performance.now()
            document.body.getBoundingClientRect() // style and layout, as the frame would
            script.push(scripted - start)
            withLayout.push(performance.now() - start)
          })
          result.events++
          if (++i >= ticksPerScenario) {
            clearInterval(timer)
            setTimeout(done, 50)
          }
        }, 33)
      })
      if (steady) result.steadyChildListChanges[name] = childListChanges
    }
    return result
  }, PACED_SECONDS)

  const percentile = (values: number[], p: number) => {
    const sorted = [...values].sort((a, b) => a - b)
    return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] ?? 0
  }
  const ms = (v: number) => `${v.toFixed(3)} ms`
  const lines: string[] = []
  const row = (name: string, values: number[]) =>
    `${name.padEnd(24)} n=${String(values.length).padStart(4)}  p50 ${ms(percentile(values, 50))}  p95 ${ms(
      percentile(values, 95),
    )}  max ${ms(Math.max(...values))}`
  lines.push(`"midi-notes" every 33 ms for ${PACED_SECONDS} s, ${paced.events} events`)
  lines.push('script and Vue update per event:')
  const allScript = Object.values(paced.scenarios).flatMap((s) => s.script)
  const allLayout = Object.values(paced.scenarios).flatMap((s) => s.withLayout)
  for (const [name, s] of Object.entries(paced.scenarios)) lines.push('  ' + row(name, s.script))
  lines.push('  ' + row('all', allScript))
  lines.push('with style and layout:')
  for (const [name, s] of Object.entries(paced.scenarios)) lines.push('  ' + row(name, s.withLayout))
  lines.push('  ' + row('all', allLayout))
  // What the browser itself spends on the DOM changes Vue made.
  lines.push('style and layout alone:')
  const browserPart = (s: { script: number[]; withLayout: number[] }) => s.withLayout.map((v, i) => v - s.script[i]!)
  for (const [name, s] of Object.entries(paced.scenarios)) lines.push('  ' + row(name, browserPart(s)))
  lines.push(`long tasks (> 50 ms): ${paced.longTasks.length} ${JSON.stringify(paced.longTasks.map((d) => Math.round(d)))}`)
  lines.push(`long animation frames: ${paced.longFrames.length}`)
  lines.push(`child-list changes while the notes stay the same: ${JSON.stringify(paced.steadyChildListChanges)}`)

  // The same browser on an almost empty page: what one changed letter and its
  // layout cost here, after the 33 ms pause between events and with the CPU
  // kept busy, so the page's figures can be read against this machine.
  const emptyPage = await page.context().newPage()
  await emptyPage.setContent('<div style="display: flex"><span>C</span></div>')
  const floor = await emptyPage.evaluate(async () => {
    const letter = document.querySelector('span')!.firstChild as Text
    const measure = async (busy: boolean) => {
      const times: number[] = []
      for (let i = 0; i < 200; i++) {
        const until = performance.now() + 33
        if (busy) while (performance.now() < until);
        else await new Promise((done) => setTimeout(done, 33))
        const start = performance.now()
        letter.nodeValue = i % 2 ? 'D' : 'C'
        document.body.getBoundingClientRect()
        times.push(performance.now() - start)
      }
      return times
    }
    return { afterPause: await measure(false), busy: await measure(true) }
  })
  await emptyPage.close()
  lines.push(
    'one changed letter on an empty page, with its layout: ' +
      `after a 33 ms pause p50 ${ms(percentile(floor.afterPause, 50))} p95 ${ms(percentile(floor.afterPause, 95))}, ` +
      `CPU kept busy p50 ${ms(percentile(floor.busy, 50))} p95 ${ms(percentile(floor.busy, 95))}`,
  )

  // Heap: a fresh page without the observers above, a burst of events, each
  // in its own task, measured after a full GC.
  await page.reload()
  await page.waitForFunction(() => document.querySelectorAll('[aria-pressed]').length === 48)
  const cdp = await page.context().newCDPSession(page)
  const heapNow = async () => {
    await cdp.send('HeapProfiler.collectGarbage')
    await cdp.send('HeapProfiler.collectGarbage')
    return (await cdp.send('Runtime.getHeapUsage')).usedSize
  }
  const burst = (count: number) =>
    page.evaluate(async (n) => {
      const backend = (window as unknown as { __JUCE__: { backend: { emitByBackend: (id: string, t: string) => void } } })
        .__JUCE__.backend
      const chords = [[60, 64, 67], [57, 60, 64, 67], [], [45, 50, 54, 59, 60], [...Array(128).keys()], [62, 65, 69, 72]]
      const channel = new MessageChannel()
      for (let i = 0; i < n; i++) {
        backend.emitByBackend('midi-notes', JSON.stringify(chords[Math.floor(i / 3) % chords.length]))
        await new Promise((next) => {
          channel.port1.onmessage = next
          channel.port2.postMessage(null)
        })
      }
    }, count)

  await burst(1000) // warm up caches and the JIT
  const heap = [await heapNow()]
  for (let round = 0; round < 3; round++) {
    await burst(HEAP_EVENTS)
    heap.push(await heapNow())
  }
  const kb = (bytes: number) => `${(bytes / 1024).toFixed(0)} KiB`
  lines.push(
    `JS heap after GC, every ${HEAP_EVENTS} events: ` +
      heap.map((h, i) => (i === 0 ? kb(h) : `${kb(h)} (${h >= heap[i - 1]! ? '+' : ''}${kb(h - heap[i - 1]!)})`)).join(', '),
  )

  console.log(lines.join('\n'))
  await test.info().attach('results', { body: lines.join('\n'), contentType: 'text/plain' })

  const jsonFile = process.env.QUILLARENT_BENCH_JSON
  if (jsonFile) {
    const figures = (values: number[]) => ({
      p50: percentile(values, 50),
      p95: percentile(values, 95),
      max: Math.max(...values),
      count: values.length,
    })
    const summary = {
      events: paced.events,
      scriptMs: figures(allScript),
      withLayoutMs: figures(allLayout),
      longTasks: paced.longTasks.length,
      heapBytes: heap,
      emptyPageLetterMs: { afterPause: figures(floor.afterPause), busy: figures(floor.busy) },
    }
    writeFileSync(jsonFile, JSON.stringify(summary, null, 2) + '\n')
  }

  // Timing depends on the machine; what must hold anywhere is that a resent,
  // unchanged list leaves the DOM alone.
  for (const [name, changes] of Object.entries(paced.steadyChildListChanges)) {
    expect.soft(changes, name).toBe(0)
  }
})
