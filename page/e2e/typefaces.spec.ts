// The page's typefaces: inside the stylesheet, so no request is needed for a
// face, and all six ready before the first chord arrives; text in a face that
// is late is drawn in the fallback family, never left out.
import { test, expect, fakePluginHost, sendNotes, parts } from './fixtures'

const FACES = ['Inter 400', 'Inter 600', 'Inter 700', 'Quicksand 400', 'Quicksand 600', 'Quicksand 700']

test.describe('typefaces', () => {
  test('come with the stylesheet: no file of their own is asked for', async ({ page }) => {
    const asked: string[] = []
    page.on('request', (request) => asked.push(new URL(request.url()).pathname))
    await fakePluginHost(page)
    await page.goto('/')
    await page.evaluate(() => document.fonts.ready)
    await sendNotes(page, [48, 60, 64, 67, 71])
    await expect(parts(page).chordName).toHaveText('Cmaj7')
    await page.evaluate(() => document.fonts.ready)
    expect(asked.filter((path) => /\.(ttf|otf|woff2?)$/i.test(path))).toEqual([])
    // The page itself, its script, its stylesheet and the texture.
    expect(asked.length).toBeLessThanOrEqual(4)
  })

  test('all six are loaded before the first chord, and none hides its text while loading', async ({ page }) => {
    await fakePluginHost(page)
    await page.goto('/')
    await page.waitForFunction(() => document.querySelectorAll('[aria-pressed]').length === 48)
    await page.evaluate(() => document.fonts.ready)
    const faces = await page.evaluate(() =>
      [...document.fonts].map((face) => ({
        face: `${face.family.replace(/"/g, '')} ${face.weight}`,
        status: face.status,
        display: face.display,
      })),
    )
    expect(faces.map((f) => f.face).sort()).toEqual([...FACES].sort())
    for (const face of faces) {
      expect(face.status, face.face).toBe('loaded')
      expect(face.display, face.face).toBe('swap')
    }
  })
})
