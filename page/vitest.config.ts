import { fileURLToPath } from 'node:url'
import { mergeConfig, defineConfig, configDefaults } from 'vitest/config'
import viteConfig from './vite.config'

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: 'jsdom',
      exclude: [...configDefaults.exclude, 'e2e/**'],
      // e2e/*.bench.ts are Playwright's (npm run bench:e2e).
      benchmark: { include: ['bench/**/*.bench.ts'] },
      root: fileURLToPath(new URL('./', import.meta.url)),
    },
  }),
)
