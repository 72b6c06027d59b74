import { defineConfig } from '@playwright/test'

// The browser tests load the built page from dist/: build first
// ("npm run build", which the CMake build also runs). Nothing is built here.
// They drive Debian's Chromium; no browser is downloaded.
export default defineConfig({
  testDir: './e2e',
  outputDir: './test-results',
  fullyParallel: false,
  workers: 1,
  forbidOnly: !!process.env.CI,
  retries: 0,
  reporter: [['list']],
  use: {
    browserName: 'chromium',
    viewport: { width: 1280, height: 852 },
    launchOptions: {
      executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
      args: [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
      ],
    },
    trace: 'off',
  },
  projects: [
    { name: 'chromium', testMatch: /.*\.spec\.ts$/ },
    // Long-running measurements, run on their own: npm run bench:e2e
    { name: 'bench', testMatch: /.*\.bench\.ts$/, timeout: 10 * 60 * 1000 },
  ],
})
