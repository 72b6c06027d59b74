// Reads the results that scripts/bench.sh collected in one folder and prints
// one table: each figure, its goal and whether it met it.
//   node scripts/bench-table.mjs <results-folder>
//
// The folder holds: block.json (Google Benchmark), analysis.json (vitest
// bench), notes.json (the page's e2e bench), host-*.jsonl (one per bundle, a
// line per run of the host's timings command), ardour-*.jsonl (one per bundle,
// a line per run of scripts/bench-ardour.sh, when Ardour is installed),
// cpu-*.jsonl (one per bundle, a line per run of bench-cpu.mjs: the CPU of the
// editor and of the host alone), ardour-cpu.jsonl (a line per run of
// bench-ardour-cpu.sh, when Ardour is installed),
// sizes.tsv (bytes, bundle)
// and machine.txt (a line about the machine); host-failures.txt, if there, lists
// the host runs that ended abnormally.

import { existsSync, readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'

const folder = process.argv[2]
if (!folder) {
  console.error('usage: node scripts/bench-table.mjs <results-folder>')
  process.exit(2)
}

const read = (name) => readFileSync(join(folder, name), 'utf8')
// Google Benchmark writes a statistic it cannot compute (the spread of a
// count that is always 0) as a bare NaN, which JSON does not allow.
const readJson = (name) => JSON.parse(read(name).replace(/:\s*-?(?:NaN|Infinity|inf|nan)\b/g, ': null'))
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = Math.floor(sorted.length / 2)
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

/** One row: what was measured, its value as shown, the goal as shown, and whether it was met. */
const rows = []
const row = (figure, shown, goal, met) => rows.push([figure, shown, goal, met ? 'met' : 'missed'])

const ms = (value) =>
  (value >= 100 ? value.toFixed(0) : value >= 10 ? value.toFixed(1) : value >= 1 ? value.toFixed(2) : value.toFixed(3)) + ' ms'
const seconds = (value) => (value / 1000).toFixed(2) + ' s'

// Block processing: medians of the repetitions; allocations: the most any repetition made.
{
  const runs = readJson('block.json').benchmarks
  const statistic = (name, kind) =>
    runs.find((run) => run.run_name === name && run.aggregate_name === kind) ??
    runs.find((run) => run.run_name === name && run.run_type === 'iteration')
  const nanoseconds = (run) => run.real_time * { ns: 1, us: 1e3, ms: 1e6, s: 1e9 }[run.time_unit]
  for (const events of ['16', '256']) {
    const ratio = nanoseconds(statistic(`processBlock/${events}`, 'median')) / nanoseconds(statistic(`baseline/${events}`, 'median'))
    row(`block processing, ${events} MIDI events: time against baseline`, ratio.toFixed(2) + 'x', '≤ 1.2x', ratio <= 1.2)
  }
  const empty = nanoseconds(statistic('processBlock/0', 'median'))
  row('block processing, no MIDI events: time per block', empty.toFixed(1) + ' ns', '< 100 ns', empty < 100)
  const allocations = Math.max(
    ...['0', '16', '256'].map((events) => statistic(`processBlock/${events}`, 'max').allocations ?? Number.NaN),
  )
  row('block processing: allocations per block (most)', String(allocations), '0', allocations === 0)
}

// The page's analysis: the slowest single analysis of all cases, and the p99 of the slowest case.
{
  const benchmarks = readJson('analysis.json').files.flatMap((file) =>
    file.groups.flatMap((group) => group.benchmarks),
  )
  const worst = Math.max(...benchmarks.map((b) => b.max))
  const p99 = Math.max(...benchmarks.map((b) => b.p99))
  row(`page analysis: worst case (${benchmarks.length} cases)`, ms(worst), '< 5 ms', worst < 5)
  row('page analysis: p99 of the slowest case', ms(p99), '< 1 ms', p99 < 1)
}

// The page in Chromium: script, Vue's update, style and layout per "midi-notes" event.
{
  const notes = readJson('notes.json')
  const p95 = notes.withLayoutMs.p95
  row(`page per "midi-notes" event, main thread in Chromium: p95 (${notes.events} events)`, ms(p95), '< 2 ms', p95 < 2)
}

// The test host: medians over its runs, each a new process.
const hostFiles = readdirSync(folder).filter((name) => /^host-.*\.jsonl$/.test(name)).sort()
const bundleName = (path) => path.split('/').at(-1)
for (const file of hostFiles) {
  const runs = read(file)
    .split('\n')
    .filter((line) => line.startsWith('{'))
    .map((line) => JSON.parse(line))
  const name = bundleName(runs[0].bundle)
  const of = `${name} (median of ${runs.length} runs)`
  const probe = median(runs.map((run) => run.probeSlowestMs))
  row(`editor asked for, not shown (hasEditor): slowest of 10, ${of}`, ms(probe), '< 50 ms', probe < 50)
  const probeHelpers = Math.max(...runs.map((run) => run.probeHelpers))
  row(`editor asked for, not shown: helper processes started (most), ${name}`, String(probeHelpers), '0', probeHelpers === 0)
  const window = median(runs.map((run) => run.windowMs))
  row(`editor asked for to its window, ${of}`, seconds(window), '< 1.5 s', window < 1500)
  const firstPaint = median(runs.map((run) => run.firstPaintMs))
  row(`editor open to first paint, ${of}`, seconds(firstPaint), '< 1.5 s', firstPaint < 1500)
  const firstText = median(runs.map((run) => run.firstTextMs))
  row(`editor asked for to first text on screen, ${of}`, seconds(firstText), '< 1.5 s', firstText < 1500)
  const allText = median(runs.map((run) => run.allTextMs))
  row(`editor asked for to text in every typeface, ${of}`, seconds(allText), '< 1.5 s', allText < 1500)
  const helpers = Math.max(...runs.map((run) => run.helpers))
  row(`editor open: helper processes running (most), ${name}`, String(helpers), '1', helpers === 1)
  const load = median(runs.map((run) => run.loadMs))
  row(`plug-in load to a ready instance, ${name} (median of ${runs.length} runs)`, ms(load), '< 200 ms', load < 200)
}

// Ardour, when it could be driven: medians over its runs, each a new Ardour.
for (const file of readdirSync(folder).filter((name) => /^ardour-\d+\.jsonl$/.test(name)).sort()) {
  const runs = read(file)
    .split('\n')
    .filter((line) => line.startsWith('{'))
    .map((line) => JSON.parse(line))
  if (runs.length === 0) continue
  const of = `${bundleName(runs[0].bundle)} (median of ${runs.length} runs)`
  // A run that never got there within its 60 s counts as endless.
  const shown = (value) => (Number.isFinite(value) ? seconds(value) : 'not in 60 s')
  const window = median(runs.map((run) => run.insertToWindowMs ?? Infinity))
  row(`Ardour: insert to the plug-in's window, ${of}`, shown(window), '< 1.5 s', window < 1500)
  const text = median(runs.map((run) => run.insertToFirstTextMs ?? Infinity))
  row(`Ardour: insert to first text on screen, ${of}`, shown(text), '< 1.5 s', text < 1500)
  const allText = median(runs.map((run) => run.insertToAllTextMs ?? Infinity))
  row(`Ardour: insert to text in every typeface, ${of}`, shown(allText), '< 1.5 s', allText < 1500)
  const helpers = Math.max(...runs.map((run) => run.helpersStarted))
  row(`Ardour: web-view helpers started by one insert (most), ${bundleName(runs[0].bundle)}`, String(helpers), '1', helpers === 1)
}

// CPU of the editor: the host and every process below it, % of one core, over
// the runs (each a new host, bundles interleaved). The goal is on what the
// editor adds: raw less the host alone driven the same way, per run.
const percent = (value) => value.toFixed(1) + ' %'
const cpuNotes = []
const cpuRuns = {}
for (const file of readdirSync(folder).filter((name) => /^cpu-.*\.jsonl$/.test(name)).sort()) {
  for (const run of read(file).split('\n').filter((line) => line.startsWith('{')).map((line) => JSON.parse(line))) {
    ;(cpuRuns[bundleName(run.bundle)] ??= []).push(run)
  }
}
/** A row for what adds to a baseline: "+added (runs min–max; raw, baseline)". */
const addedRow = (figure, pairs, limit, baseline = 'host alone') => {
  const addedValues = pairs.map(([raw, alone]) => raw.percent - alone.percent)
  const value = median(addedValues)
  const signed = (v) => (v < 0 ? '−' : '+') + Math.abs(v).toFixed(1)
  const spread = pairs.length > 1 ? `runs ${signed(Math.min(...addedValues))} to ${signed(Math.max(...addedValues))}; ` : ''
  const raw = median(pairs.map(([raw]) => raw.percent))
  const alone = median(pairs.map(([, alone]) => alone.percent))
  const load = median(pairs.map(([raw]) => raw.load))
  row(
    `${figure} (${pairs.length} run${pairs.length > 1 ? 's' : ''}, load ${load.toFixed(1)})`,
    `${signed(value)} % (${spread}raw ${percent(raw)}, ${baseline} ${percent(alone)})`,
    `≤ ${limit} %`,
    value <= limit,
  )
}
for (const [name, runs] of Object.entries(cpuRuns)) {
  const phases = (editor, alone) => runs.map((run) => [run.phases[editor], run.phases[alone]])
  const s = runs[0].seconds
  addedRow(`CPU the open editor adds, chord held still, ${name}, ${s} s`, phases('held', 'hostAloneHeld'), 5)
  addedRow(`CPU the open editor adds, a new chord every 250 ms, ${name}, ${s} s`, phases('every250ms', 'hostAlone250ms'), 15)
  addedRow(`CPU the open editor adds, a new chord every 50 ms, ${name}, ${s} s`, phases('every50ms', 'hostAlone50ms'), 50)
  const hidden = phases('hidden', 'hostAlone250ms')
  const failed = hidden.find(([editor]) => editor.error)
  if (failed) row(`CPU the editor adds, window hidden by the host, a new chord every 250 ms, ${name}`, `not run: ${failed[0].error}`, '≤ 1 %', false)
  else addedRow(`CPU the editor adds, window hidden by the host, a new chord every 250 ms, ${name}, ${s} s`, hidden, 1)
  // Where the time goes: the median raw figure of each process name.
  const byProcess = (phase) =>
    Object.entries(
      Object.fromEntries(
        [...new Set(runs.flatMap((run) => Object.keys(run.phases[phase].byProcess ?? {})))].map((process) => [
          process,
          median(runs.map((run) => run.phases[phase].byProcess?.[process] ?? 0)),
        ]),
      ),
    )
      .filter(([, value]) => value >= 0.05)
      .sort((a, b) => b[1] - a[1])
      .map(([process, value]) => `${process} ${percent(value)}`)
      .join(', ')
  cpuNotes.push(`${name}, by process (raw): held still: ${byProcess('held')}; every 50 ms: ${byProcess('every50ms')}.`)
}

// Ardour, when it could be driven: Ardour and every process below it, a
// chord held on each bundle's track, against the session with no window ever opened.
for (const file of readdirSync(folder).filter((name) => /^ardour-cpu\.jsonl$/.test(name))) {
  const runs = read(file).split('\n').filter((line) => line.startsWith('{')).map((line) => JSON.parse(line))
  if (runs.length === 0) continue
  const [first, second] = runs[0].bundles.map(bundleName)
  const s = runs[0].seconds
  const against = (phase) => runs.map((run) => [run[phase], run.noneOpened])
  addedRow(`Ardour: CPU ${first}'s open window adds, chord held, ${s} s`, against('oneOpen'), 5, 'no window')
  addedRow(`Ardour: CPU ${first}'s window adds once hidden, chord held, ${s} s`, against('oneHidden'), 1, 'no window')
  addedRow(`Ardour: CPU ${first}'s and ${second}'s windows add, both hidden, ${s} s`, against('bothHidden'), 2, 'no window')
}

// Bundle sizes on disk.
for (const line of read('sizes.tsv').split('\n').filter(Boolean)) {
  const [bytes, path] = line.split('\t')
  const megabytes = Number(bytes) / 1e6
  row(`bundle size, ${bundleName(path)}`, megabytes.toFixed(1) + ' MB', '< 25 MB', megabytes < 25)
}

const header = ['figure', 'measured', 'goal', 'result']
const widths = header.map((title, i) => Math.max(title.length, ...rows.map((r) => r[i].length)))
const line = (cells) => cells.map((cell, i) => cell.padEnd(widths[i])).join('  ').trimEnd()
console.log(line(header))
console.log(widths.map((w) => '-'.repeat(w)).join('  '))
for (const r of rows) console.log(line(r))
const missed = rows.filter((r) => r[3] === 'missed').length
console.log(`\n${rows.length - missed} of ${rows.length} goals met${missed ? `, ${missed} missed` : ''}.`)
// Timings depend on what else the machine was doing.
if (existsSync(join(folder, 'machine.txt'))) console.log(read('machine.txt').trim())
{
  // The browser's own floor here, for reading the page's per-event figure.
  const letter = readJson('notes.json').emptyPageLetterMs
  if (letter) {
    console.log(
      `Chromium here, one changed letter on an empty page with its layout: p95 ${ms(letter.afterPause.p95)} ` +
        `after a 33 ms pause, ${ms(letter.busy.p95)} with the CPU kept busy.`,
    )
  }
}
for (const note of cpuNotes) console.log(note)
if (existsSync(join(folder, 'host-failures.txt'))) {
  const failures = read('host-failures.txt').split('\n').filter(Boolean)
  console.log(`The test host ended abnormally in ${failures.length} run(s), each made again (logs in ${folder}):`)
  for (const failure of failures) console.log('  ' + failure)
}
if (existsSync(join(folder, 'ardour-failures.txt'))) {
  console.log(`Ardour runs that failed (logs in ${folder}):`)
  for (const failure of read('ardour-failures.txt').split('\n').filter(Boolean)) console.log('  ' + failure)
}
if (existsSync(join(folder, 'notes.check-failed'))) {
  console.log('The e2e bench ran, but one of its checks failed: see notes.log.')
}
