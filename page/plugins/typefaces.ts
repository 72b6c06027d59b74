// Makes the page's six typeface files: TrueType cuts of the latin subsets that
// the @fontsource packages ship as WOFF2, decompressed with woff2_decompress
// (Debian package "woff2") into src/assets/fonts, where the stylesheet's
// @font-face rules find them. The files are build output, not sources; the
// fonts' licence goes into the build output beside them.

import { execFileSync } from 'node:child_process'
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  renameSync,
  rmSync,
  statSync,
} from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import type { Plugin, ResolvedConfig } from 'vite'

interface Face {
  /** Package under node_modules that ships the face. */
  readonly package: string
  /** WOFF2 file inside the package. */
  readonly source: string
  /** Base name of the TrueType file; the build adds a content hash to it. */
  readonly target: string
}

export const TYPEFACES: readonly Face[] = [
  { package: '@fontsource/inter', source: 'files/inter-latin-400-normal.woff2', target: 'Inter-Regular' },
  { package: '@fontsource/inter', source: 'files/inter-latin-600-normal.woff2', target: 'inter-600' },
  { package: '@fontsource/inter', source: 'files/inter-latin-700-normal.woff2', target: 'Inter-Bold' },
  { package: '@fontsource/quicksand', source: 'files/quicksand-latin-400-normal.woff2', target: 'Quicksand-Regular' },
  { package: '@fontsource/quicksand', source: 'files/quicksand-latin-600-normal.woff2', target: 'quicksand-600' },
  { package: '@fontsource/quicksand', source: 'files/quicksand-latin-700-normal.woff2', target: 'Quicksand-Bold' },
]

const LICENCES = [
  { package: '@fontsource/inter', fileName: 'Inter-OFL.txt' },
  { package: '@fontsource/quicksand', fileName: 'Quicksand-OFL.txt' },
]

function isUpToDate(source: string, target: string): boolean {
  return existsSync(target) && statSync(target).mtimeMs >= statSync(source).mtimeMs
}

/** Decompresses one WOFF2 file into `target` (a .ttf path). */
function decompress(source: string, target: string): void {
  // woff2_decompress writes beside its input, so work in a scratch folder.
  const scratch = mkdtempSync(join(tmpdir(), 'quillarent-typefaces-'))
  try {
    const input = join(scratch, 'face.woff2')
    copyFileSync(source, input)
    execFileSync('woff2_decompress', [input], { stdio: ['ignore', 'ignore', 'pipe'] })
    renameSync(join(scratch, 'face.ttf'), target)
  } finally {
    rmSync(scratch, { recursive: true, force: true })
  }
}

export function makeTypefaces(root: string, fontsDir: string): string[] {
  mkdirSync(fontsDir, { recursive: true })
  const made: string[] = []
  for (const face of TYPEFACES) {
    const source = resolve(root, 'node_modules', face.package, face.source)
    const target = join(fontsDir, `${face.target}.ttf`)
    if (isUpToDate(source, target)) continue
    decompress(source, target)
    made.push(target)
  }
  return made
}

export function typefaces(options: { fontsDir?: string } = {}): Plugin {
  let config: ResolvedConfig
  return {
    name: 'quillarent-typefaces',
    configResolved(resolved) {
      config = resolved
    },
    buildStart() {
      // Unit tests never load the stylesheet.
      if (process.env.VITEST) return
      const fontsDir = resolve(config.root, options.fontsDir ?? 'src/assets/fonts')
      try {
        makeTypefaces(config.root, fontsDir)
      } catch (error) {
        const message = `could not make the typeface files (is woff2_decompress installed?): ${String(error)}`
        if (config.command === 'build') this.error(message)
        else config.logger.warn(message)
      }
    },
    generateBundle() {
      for (const licence of LICENCES) {
        this.emitFile({
          type: 'asset',
          fileName: licence.fileName,
          source: readFileSync(resolve(config.root, 'node_modules', licence.package, 'LICENSE')),
        })
      }
    },
  }
}
