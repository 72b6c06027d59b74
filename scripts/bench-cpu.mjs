// CPU that an open editor costs, in % of one core: the test host and every
// process below it (the framework's web-view helper and WebKit's processes),
// raw and over the host alone.
//
//   node scripts/bench-cpu.mjs <host> <bundle.vst3> [seconds]
//
// Runs the host's "editor" command on its own virtual display (xvfb-run) and
// drives it through standard input, each phase for the given seconds (default
// 10): with the editor open, a chord held still, a new chord every 250 ms and
// every 50 ms; the window hidden by the host ("hide", as a DAW unmaps it without
// closing the editor) while a new chord comes every 250 ms; then, the editor
// closed and its processes gone, the host alone with its blocks running, driven
// as in each of those phases. Prints one JSON line:
//   {"bundle":..., "seconds":..., "phases": {"held": {"percent":..., "load":...,
//    "byProcess": {...}}, ..., "hostAloneHeld": ...}}
// "load" is the machine's 1-minute load average at the phase's start. A phase
// the host cannot run (no "hide" step) holds {"error": ...}.

import { spawn } from 'node:child_process'
import { createInterface } from 'node:readline'
import { below, measureTree, processTable } from './bench-proc.mjs'

const [hostPath, bundle, secondsArgument] = process.argv.slice(2)
if (!hostPath || !bundle) {
  console.error('usage: node scripts/bench-cpu.mjs <host> <bundle.vst3> [seconds]')
  process.exit(2)
}
const seconds = Number(secondsArgument ?? 10)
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
const mustStep = async (text, expected) => {
  const reply = await step(text)
  if (reply.startsWith('error') || !reply.startsWith(expected)) throw new Error(`${text}: ${reply}`)
  return reply
}

let hostPid
const measure = (phase, during) => {
  console.error(`bench-cpu: ${phase} for ${seconds} s`)
  return measureTree(hostPid, during)
}

const holdStill = () => sleep(seconds * 1000)

/** A new chord every `periodMs`, on a fixed beat (a late step does not shift the next). */
const changeEvery = (periodMs) => async () => {
  const end = performance.now() + seconds * 1000
  let next = performance.now()
  for (let i = 1; performance.now() < end; i++) {
    await step('notes ' + chords[i % chords.length].join(','))
    next += periodMs
    await sleep(Math.max(0, next - performance.now()))
  }
  await step('notes ' + chords[0].join(','))
}

try {
  const opened = await nextReply()
  if (!opened.startsWith('open ')) throw new Error(`the editor did not open: ${opened}`)
  hostPid = findHost(child.pid)
  if (hostPid === undefined) throw new Error('no host process found')
  await mustStep('wait-page 60', 'page shown')

  const phases = {}
  await step('notes ' + chords[0].join(','))
  await sleep(SETTLE_MS)
  phases.held = await measure('held', holdStill)
  phases.every250ms = await measure('every250ms', changeEvery(250))
  phases.every50ms = await measure('every50ms', changeEvery(50))

  const hidden = await step('hide')
  if (hidden.startsWith('error')) {
    phases.hidden = { error: hidden }
  } else {
    await sleep(SETTLE_MS)
    phases.hidden = await measure('hidden', changeEvery(250))
    await mustStep('show', '')
  }

  // The same driving with no editor: what the host costs by itself.
  await mustStep('close', 'closed')
  await mustStep('wait-helpers 30', 'helpers gone')
  await sleep(SETTLE_MS)
  phases.hostAloneHeld = await measure('hostAloneHeld', holdStill)
  phases.hostAlone250ms = await measure('hostAlone250ms', changeEvery(250))
  phases.hostAlone50ms = await measure('hostAlone50ms', changeEvery(50))

  child.stdin.write('quit\n')
  console.log(JSON.stringify({ bundle, seconds, phases }))
} catch (error) {
  console.error(String(error))
  child.kill('SIGTERM')
  process.exitCode = 1
}
await new Promise((done) => child.on('exit', done))
