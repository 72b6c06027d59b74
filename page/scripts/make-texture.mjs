// Draws the page's wall texture: a mottled grey plaster, 1080 x 720, written
// as a lossy WebP by Debian's cwebp (package webp). Seeded, so every run
// draws the same wall; the result is committed as src/assets/wall.webp.
//
//   node scripts/make-texture.mjs [output.webp]

import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

const WIDTH = 1080
const HEIGHT = 720
const SEED = 0x51a7e5
const QUALITY = 80

// mulberry32: small, fast and good enough for texture noise.
function random(seed) {
  let a = seed >>> 0
  return () => {
    a = (a + 0x6d2b79f5) >>> 0
    let t = a
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

// Smooth value noise: random values on a lattice of the given cell size,
// blended with a smoothstep so the cells leave no visible edges.
function valueNoise(next, cell) {
  const cols = Math.ceil(WIDTH / cell) + 2
  const rows = Math.ceil(HEIGHT / cell) + 2
  const lattice = new Float32Array(cols * rows)
  for (let i = 0; i < lattice.length; i++) lattice[i] = next() * 2 - 1
  const out = new Float32Array(WIDTH * HEIGHT)
  for (let y = 0; y < HEIGHT; y++) {
    const gy = y / cell
    const y0 = Math.floor(gy)
    const ty = gy - y0
    const sy = ty * ty * (3 - 2 * ty)
    for (let x = 0; x < WIDTH; x++) {
      const gx = x / cell
      const x0 = Math.floor(gx)
      const tx = gx - x0
      const sx = tx * tx * (3 - 2 * tx)
      const i = y0 * cols + x0
      const top = lattice[i] + (lattice[i + 1] - lattice[i]) * sx
      const bottom = lattice[i + cols] + (lattice[i + cols + 1] - lattice[i + cols]) * sx
      out[y * WIDTH + x] = top + (bottom - top) * sy
    }
  }
  return out
}

function drawWall() {
  const next = random(SEED)
  const height = new Float32Array(WIDTH * HEIGHT)

  // Broad blotches first, finer mottling on top, each octave weaker.
  const octaves = [
    [320, 1.0],
    [160, 0.6],
    [80, 0.4],
    [40, 0.25],
    [20, 0.15],
    [8, 0.1],
    [3, 0.08],
  ]
  for (const [cell, weight] of octaves) {
    const layer = valueNoise(next, cell)
    for (let i = 0; i < height.length; i++) height[i] += layer[i] * weight
  }

  const pixels = Buffer.alloc(WIDTH * HEIGHT * 3)
  for (let y = 0; y < HEIGHT; y++) {
    for (let x = 0; x < WIDTH; x++) {
      const i = y * WIDTH + x
      // Grain: the sum of three uniforms is close enough to a bell curve.
      const grain = (next() + next() + next() - 1.5) * 22
      // Light from the upper left: a slope in the height field reads as relief.
      const right = x + 1 < WIDTH ? height[i + 1] : height[i]
      const below = y + 1 < HEIGHT ? height[i + WIDTH] : height[i]
      const relief = (height[i] - right + height[i] - below) * 260
      const value = 128 + height[i] * 38 + relief + grain
      const grey = Math.max(0, Math.min(255, Math.round(value)))
      // A faint warm cast so the grey sits with the page's taupe.
      pixels[i * 3] = Math.min(255, grey + 2)
      pixels[i * 3 + 1] = grey
      pixels[i * 3 + 2] = Math.max(0, grey - 2)
    }
  }
  return pixels
}

function main() {
  const here = fileURLToPath(new URL('.', import.meta.url))
  const output = resolve(process.argv[2] ?? join(here, '../src/assets/wall.webp'))
  const work = mkdtempSync(join(tmpdir(), 'quillarent-wall-'))
  try {
    const ppm = join(work, 'wall.ppm')
    const header = Buffer.from(`P6\n${WIDTH} ${HEIGHT}\n255\n`, 'ascii')
    writeFileSync(ppm, Buffer.concat([header, drawWall()]))
    execFileSync('cwebp', ['-quiet', '-q', String(QUALITY), '-m', '6', '-metadata', 'none', ppm, '-o', output], {
      stdio: 'inherit',
    })
  } finally {
    rmSync(work, { recursive: true, force: true })
  }
  console.log(`wrote ${output}`)
}

main()
