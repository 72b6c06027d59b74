// CPU that an open editor costs: the test host and every process below it
// (the framework's web-view helper and WebKit's processes), in % of one core,
// first with one chord held still, then with a new chord every 50 ms.
//
//   node scripts/bench-cpu.mjs <host> <bundle.vst3> [seconds]
//
// Runs the host's "editor" command on its own virtual display (xvfb-run) and
// drives it through standard input. Prints one JSON line:
//   {"bundle":..., "heldPercent":..., "changingPercent":..., "seconds":...}

import { spawn } from 'node:child_process'
import { createInterface } from 'node:readline'
import { below, percentBetween, processTable, ticksOf } from './bench-proc.mjs'

const [hostPath, bundle, secondsArgument] = process.argv.slice(2)
if (!hostPath || !bundle) {
  console.error('usage: node scripts/bench-cpu.mjs <host> <bundle.vst3> [seconds]')
  process.exit(2)
}
const seconds = Number(secondsArgument ?? 10)
const CHANGE_MS = 50
const SETTLE_MS = 3000

const chords = [
  [60, 64, 67],
  [57, 60, 64, 67],
  [45, 50, 54, 59, 60],
  [62, 65, 69, 72],
  [55, 59, 62, 65, 69],
  [48, 55, 64, 71, 74],
  [61, 65, 68, 71],
  [53, 57, 60, 64],
]

/** The host's process below xvfb-run (its display server apart). */
function findHost(launcherPid) {
  const table = processTable()
  for (const pid of below(table, launcherPid)) {
    if (table.get(pid)?.name.startsWith('quillarent-vst3')) return pid
  }
  return undefined
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms))

const child = spawn(
  'xvfb-run',
  ['-a', '-s', '-screen 0 1920x1080x24 -nolisten tcp', hostPath, 'editor', bundle, '--stdin'],
  { stdio: ['pipe', 'pipe', 'inherit'] },
)
const replies = []
let waiting
createInterface({ input: child.stdout }).on('line', (line) => {
  if (waiting) {
    const done = waiting
    waiting = undefined
    done(line)
  } else {
    replies.push(line)
  }
})
const nextReply = (timeoutMs = 120000) =>
  replies.length
    ? Promise.resolve(replies.shift())
    : new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('the host gave no reply')), timeoutMs)
        waiting = (line) => {
          clearTimeout(timer)
          resolve(line)
        }
      })
const step = async (text) => {
  child.stdin.write(text + '\n')
  return nextReply()
}

async function measure(during) {
  const hostPid = findHost(child.pid)
  if (hostPid === undefined) throw new Error('no host process found')
  const before = ticksOf(hostPid)
  const start = performance.now()
  await during()
  const after = ticksOf(hostPid)
  return percentBetween(before, after, performance.now() - start)
}

try {
  const opened = await nextReply()
  if (!opened.startsWith('open ')) throw new Error(`the editor did not open: ${opened}`)
  const page = await step('wait-page 60')
  if (!page.startsWith('page shown')) throw new Error(page)

  await step('notes ' + chords[0].join(','))
  await sleep(SETTLE_MS)
  const held = await measure(() => sleep(seconds * 1000))

  const changing = await measure(async () => {
    const end = performance.now() + seconds * 1000
    let next = performance.now()
    for (let i = 1; performance.now() < end; i++) {
      await step('notes ' + chords[i % chords.length].join(','))
      next += CHANGE_MS
      await sleep(Math.max(0, next - performance.now()))
    }
  })

  child.stdin.write('quit\n')
  console.log(
    JSON.stringify({
      bundle,
      seconds,
      heldPercent: held.total,
      changingPercent: changing.total,
      heldByProcess: held.byName,
      changingByProcess: changing.byName,
    }),
  )
} catch (error) {
  console.error(String(error))
  child.kill('SIGTERM')
  process.exitCode = 1
}
await new Promise((done) => child.on('exit', done))
