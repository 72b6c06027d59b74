// Puts the page's six typeface files into src/assets/fonts, where the
// stylesheet's @font-face rules find them: the latin subsets of the faces as
// the @fontsource packages ship them, in WOFF2. The build writes them into the
// stylesheet itself (see vite.config.ts), so the page needs no request for a
// face and its text is drawn in its own faces from the first paint on. The
// web view unpacks WOFF2 into the very TrueType tables that woff2_decompress
// makes of it, so the text looks as it would from TrueType files. The files
// are build output, not sources; the fonts' licence goes into the build
// output.

import { copyFileSync, existsSync, mkdirSync, readFileSync, statSync } from 'node:fs'
import { join, resolve } from 'node:path'
import type { Plugin, ResolvedConfig } from 'vite'

interface Face {
  /** Package under node_modules that ships the face. */
  readonly package: string
  /** WOFF2 file inside the package. */
  readonly source: string
  /** Base name of the file in src/assets/fonts. */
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

export function makeTypefaces(root: string, fontsDir: string): string[] {
  mkdirSync(fontsDir, { recursive: true })
  const made: string[] = []
  for (const face of TYPEFACES) {
    const source = resolve(root, 'node_modules', face.package, face.source)
    const target = join(fontsDir, `${face.target}.woff2`)
    if (isUpToDate(source, target)) continue
    copyFileSync(source, target)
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
        const message = `could not make the typeface files: ${String(error)}`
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
