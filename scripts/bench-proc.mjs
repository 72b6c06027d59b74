// CPU use of a process tree read from /proc, for the CPU benchmarks; apart so
// that its arithmetic can be tested (tests/bench/BenchProc.test.mjs). Run by
// itself it measures one tree for a while and prints one JSON line:
//
//   node scripts/bench-proc.mjs <pid> <seconds>
//   {"percent":..., "load":..., "seconds":..., "byProcess":{...}}
//
// percent: % of one core used by the process and everything below it; load:
// the machine's 1-minute load average at the start.

import { execFileSync } from 'node:child_process'
import { readFileSync, readdirSync } from 'node:fs'
import { fileURLToPath } from 'node:url'

/** Clock ticks per second of /proc/<pid>/stat (USER_HZ): 100 on every usual Linux. */
export const TICKS_PER_SECOND = (() => {
  try {
    return Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100
  } catch {
    return 100
  }
})()

/** % of one core that `ticks` of CPU time make over `elapsedMs` of wall time, to 0.1. */
export function percentOfCore(ticks, elapsedMs, ticksPerSecond = TICKS_PER_SECOND) {
  const cpuMs = (ticks / ticksPerSecond) * 1000
  return Math.round((cpuMs / elapsedMs) * 1000) / 10
}

/** What the editor adds over the host alone, in points of % of a core, to 0.1. */
export function added(rawPercent, hostAlonePercent) {
  return Math.round((rawPercent - hostAlonePercent) * 10) / 10
}

/** pid -> { parent, name, ticks } for every process readable now. */
export function processTable() {
  const table = new Map()
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8')
      // The name is in parentheses and may hold spaces: split after it.
      const close = stat.lastIndexOf(')')
      const name = stat.slice(stat.indexOf('(') + 1, close)
      const fields = stat.slice(close + 2).split(' ')
      // Fields 4, 14 and 15 of stat(5): parent, user time, system time.
      table.set(Number(entry), {
        parent: Number(fields[1]),
        name,
        ticks: Number(fields[11]) + Number(fields[12]),
      })
    } catch {
      // ended meanwhile
    }
  }
  return table
}

/** The pids of `root` and of every process below it in a table. */
export function below(table, root) {
  const found = new Set([root])
  let grew = true
  while (grew) {
    grew = false
    for (const [pid, p] of table) {
      if (!found.has(pid) && found.has(p.parent)) {
        found.add(pid)
        grew = true
      }
    }
  }
  return found
}

/** CPU ticks of a process and everything below it, per pid. */
export function ticksOf(rootPid, table = processTable()) {
  const result = new Map()
  for (const pid of below(table, rootPid)) if (table.has(pid)) result.set(pid, table.get(pid))
  return result
}

/**
 * % of one core used between two samples by the processes alive in the
 * second (one started meanwhile counts from 0; one ended meanwhile drops out),
 * in all and by process name.
 */
export function percentBetween(before, after, elapsedMs, ticksPerSecond = TICKS_PER_SECOND) {
  let ticks = 0
  const byName = {}
  for (const [pid, p] of after) {
    const used = p.ticks - (before.get(pid)?.ticks ?? 0)
    ticks += used
    byName[p.name] = (byName[p.name] ?? 0) + used
  }
  const percent = (t) => percentOfCore(t, elapsedMs, ticksPerSecond)
  return {
    total: percent(ticks),
    byName: Object.fromEntries(Object.entries(byName).map(([name, t]) => [name, percent(t)])),
  }
}

/** The machine's load averages over 1, 5 and 15 minutes. */
export function loadAverage() {
  return readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).map(Number)
}

/** The tree of `pid` over `during` (an async function): % of a core, load, by process. */
export async function measureTree(pid, during) {
  const load = loadAverage()[0]
  const before = ticksOf(pid)
  const start = performance.now()
  await during()
  const after = ticksOf(pid)
  const elapsedMs = performance.now() - start
  const { total, byName } = percentBetween(before, after, elapsedMs)
  return { percent: total, load, seconds: Math.round(elapsedMs / 100) / 10, byProcess: byName }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [pid, seconds] = process.argv.slice(2).map(Number)
  if (!pid || !seconds) {
    console.error('usage: node scripts/bench-proc.mjs <pid> <seconds>')
    process.exit(2)
  }
  const figure = await measureTree(pid, () => new Promise((done) => setTimeout(done, seconds * 1000)))
  console.log(JSON.stringify(figure))
}
