// The CPU benchmark's arithmetic (scripts/bench-proc.mjs): figures from known
// tick counts, and a process that burns a share of a core reads as the share
// it measures itself. Compares two readings of the same work, never a speed.
//   node --test tests/bench/BenchProc.test.mjs

import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { createInterface } from 'node:readline'
import { test } from 'node:test'
import { added, percentBetween, percentOfCore, ticksOf } from '../../scripts/bench-proc.mjs'

test('tick counts make % of one core', () => {
  const cases = [
    // ticks, elapsed ms, ticks per second, %
    [0, 1000, 100, 0],
    [10, 1000, 100, 10],
    [100, 1000, 100, 100],
    [110, 1000, 100, 110],
    [250, 1000, 100, 250],
    [5, 2000, 100, 2.5],
    [1, 3000, 100, 0.3],
    [85, 10000, 100, 8.5],
    [1000, 10000, 1000, 10],
  ]
  for (const [ticks, elapsedMs, perSecond, percent] of cases) {
    assert.equal(percentOfCore(ticks, elapsedMs, perSecond), percent, `${ticks} ticks in ${elapsedMs} ms`)
  }
})

test('a tree is summed over the processes alive at the end, by name too', () => {
  const before = new Map([
    [1, { parent: 0, name: 'host', ticks: 100 }],
    [2, { parent: 1, name: 'WebKitWebProces', ticks: 40 }],
    [3, { parent: 1, name: 'ended', ticks: 70 }],
  ])
  const after = new Map([
    [1, { parent: 0, name: 'host', ticks: 120 }],
    [2, { parent: 1, name: 'WebKitWebProces', ticks: 100 }],
    [4, { parent: 1, name: 'WebKitWebProces', ticks: 30 }],
  ])
  // 20 + 60 + 30 ticks in 2 s
  assert.deepEqual(percentBetween(before, after, 2000, 100), {
    total: 55,
    byName: { host: 10, WebKitWebProces: 45 },
  })
})

test('what the editor adds is raw less the host alone', () => {
  assert.equal(added(10.4, 2.1), 8.3)
  assert.equal(added(2, 2.3), -0.3)
})

// A child that says "ready" once started; then, told "busy idle total" in ms,
// alternates busy and idle spells for that long (about busy / (busy + idle) of
// a core when it has one to itself), prints the CPU microseconds it measured
// itself (getrusage) and waits, idle.
const burner = `
console.log('ready')
const lines = require('readline').createInterface({ input: process.stdin })
lines.on('line', (line) => {
  const [busy, idle, total] = line.split(' ').map(Number)
  const start = process.cpuUsage()
  const end = Date.now() + total
  const spell = () => {
    const until = Date.now() + busy
    while (Date.now() < until);
    if (Date.now() < end) return setTimeout(spell, idle)
    const used = process.cpuUsage(start)
    console.log(used.user + used.system)
  }
  spell()
})`

test('a process burning half a core, below this one, reads as the share it burned', async () => {
  const child = spawn(process.execPath, ['-e', burner], { stdio: ['pipe', 'pipe', 'inherit'] })
  try {
    const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]()
    assert.equal((await lines.next()).value, 'ready') // its start-up, outside the window

    const before = ticksOf(process.pid)
    assert.ok(before.has(child.pid), 'the child is found below this process')
    const start = performance.now()
    child.stdin.write('10 10 1500\n')
    const micros = (await lines.next()).value
    const after = ticksOf(process.pid)
    const elapsedMs = performance.now() - start

    const read = percentBetween(before, after, elapsedMs).total
    const burned = Number(micros) / 1000 / elapsedMs * 100
    // Ticks of 10 ms over 1.5 s, and this process's own reading of /proc.
    assert.ok(Math.abs(read - burned) <= 5, `read ${read} %, the child burned ${burned.toFixed(1)} % (aimed at 50 %) in ${elapsedMs.toFixed(0)} ms; ${JSON.stringify([...before])} ${JSON.stringify([...after])}`)
  } finally {
    child.kill()
  }
})
