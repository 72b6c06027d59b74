// The page opened by itself in a browser: the demonstration chord, settings in
// local storage, the chord search and the info dialog.
import { test, expect, parts, markedPitchClasses, pauseClock } from './fixtures'

const STORAGE_KEY = 'quillarent-settings'
const ROW = {
  flats: 'Enharmonic spelling',
  allKeys: 'All key names in piano roll',
  helpBar: 'Show help bar',
} as const

test.describe('outside the plug-in', () => {
  test('shows the demonstration chord with its details, keys and alternatives', async ({ page }) => {
    await page.goto('/')
    const p = parts(page)
    await expect(p.chordName).toHaveText('D7add6/A')
    await expect(p.detailBoxes).toHaveCount(6)
    const details = [
      ['Bass', 'A'],
      ['Notes', 'A D F# B C'],
      ['Type', 'Dominant 7th add6'],
      ['Inversion', '2nd · D'],
      ['Keys', '5'],
      ['Octave', '2–4'],
    ]
    for (const [label, value] of details) await expect(p.detail(label), label).toHaveText(value)
    // These five notes form one chord type only: the list shows its empty mark.
    await expect(p.alternatives.locator('span.text-taupe-500')).toHaveText('—')

    await expect(p.keys).toHaveCount(48)
    const pressed = await p.pressedKeys.evaluateAll((keys) => keys.map((k) => k.getAttribute('aria-label')))
    expect(pressed.sort()).toEqual(['A2', 'B3', 'C4', 'D3', 'F#3'])
  })

  test('stays at zoom 1 whatever the window size', async ({ page }) => {
    await page.goto('/')
    const zoom = () => page.locator('#app').evaluate((app) => getComputedStyle(app).zoom)
    expect(await zoom()).toBe('1')
    await page.setViewportSize({ width: 640, height: 426 })
    await expect.poll(zoom).toBe('1')
    await expect(parts(page).chordName).toHaveText('D7add6/A')
  })

  test('the switches write the settings to local storage and show their effect', async ({ page }) => {
    await page.goto('/')
    const p = parts(page)
    const stored = () => page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY)
    expect(await stored()).toBeNull()
    await expect(p.helpBar).toHaveCount(0)
    await expect(p.key('C#3').locator('span')).toHaveCount(0)

    await p.switchFor(ROW.flats).click()
    await expect(p.switchFor(ROW.flats)).toHaveAttribute('aria-checked', 'true')
    await expect(p.detail('Notes')).toHaveText('A D Gb B C')
    expect(JSON.parse((await stored())!)).toEqual({
      enharmonic: 'flats',
      showInversions: true,
      keyLabels: 'octaves',
      maxAlternatives: 10,
      showHelpBar: false,
    })

    // The row's text works the switch as well.
    await p.rowText(ROW.allKeys).click()
    await expect(p.switchFor(ROW.allKeys)).toHaveAttribute('aria-checked', 'true')
    await expect(p.key('C#3')).toHaveText('Db')
    await expect(p.key('D3')).toHaveText('D')

    await p.switchFor(ROW.helpBar).click()
    // The pointer is still over the row, so the bar explains it.
    await expect(p.helpBar).toHaveText(`${ROW.helpBar}Shows contextual help text below the piano roll.`)
    await page.mouse.move(1200, 20)
    await expect(p.helpBar).toHaveText('Hover over elements for more info.')

    expect(await stored()).toBe(
      '{"enharmonic":"flats","showInversions":true,"keyLabels":"all","maxAlternatives":10,"showHelpBar":true}',
    )

    await page.reload()
    for (const label of Object.values(ROW)) {
      await expect(p.switchFor(label), label).toHaveAttribute('aria-checked', 'true')
    }
    await expect(p.detail('Notes')).toHaveText('A D Gb B C')
    await expect(p.key('A#2')).toHaveText('Bb')
    await expect(p.helpBar).toBeVisible()

    await p.switchFor(ROW.flats).click()
    await expect(p.detail('Notes')).toHaveText('A D F# B C')
    expect(JSON.parse((await stored())!).enharmonic).toBe('sharps')
  })

  test('the help bar shows what the pointer is over', async ({ page }) => {
    await page.goto('/')
    const p = parts(page)
    await p.switchFor(ROW.helpBar).click()
    await p.rowText(ROW.flats).hover()
    await expect(p.helpBar.locator('span')).toHaveText([ROW.flats, 'Uses flats instead of sharps everywhere.'])
    await expect(p.helpBar.locator('span.font-bold')).toHaveText(ROW.flats)
    await p.search.hover()
    await expect(p.helpBar.locator('span')).toHaveText([
      'Chord name',
      'Search by typing a chord name broken down into its component parts.',
    ])
    await page.mouse.move(1200, 20)
    await expect(p.helpBar).toHaveText('Hover over elements for more info.')
  })

  test.describe('stored settings', () => {
    const allOff = async (page: import('@playwright/test').Page) => {
      const p = parts(page)
      for (const label of Object.values(ROW)) {
        await expect(p.switchFor(label), label).toHaveAttribute('aria-checked', 'false')
      }
      await expect(p.detail('Notes')).toHaveText('A D F# B C')
      await expect(p.helpBar).toHaveCount(0)
    }

    for (const [what, text] of [
      ['text that is not JSON', '{"enharmonic":"fl'],
      ['a JSON number', '42'],
      ['a JSON text', '"flats"'],
      ['JSON null', 'null'],
      ['a JSON list', '["flats"]'],
      ['an empty text', ''],
    ]) {
      test(`holding ${what} gives the defaults and is left as it is`, async ({ page }) => {
        await page.addInitScript(
          ([key, value]) => {
            if (!sessionStorage.getItem('seeded')) {
              localStorage.setItem(key, value)
              sessionStorage.setItem('seeded', '1')
            }
          },
          [STORAGE_KEY, text],
        )
        await page.goto('/')
        await allOff(page)
        expect(await page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY)).toBe(text)

        // The first change replaces whatever was there with the whole record.
        await parts(page).switchFor(ROW.helpBar).click()
        expect(JSON.parse((await page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY))!)).toEqual({
          enharmonic: 'sharps',
          showInversions: true,
          keyLabels: 'octaves',
          maxAlternatives: 10,
          showHelpBar: true,
        })
      })
    }

    test('a record holding one key takes defaults for the rest and is rewritten whole', async ({ page }) => {
      await page.addInitScript((key) => {
        if (!sessionStorage.getItem('seeded')) {
          localStorage.setItem(key, '{"showHelpBar":true}')
          sessionStorage.setItem('seeded', '1')
        }
      }, STORAGE_KEY)
      await page.goto('/')
      const p = parts(page)
      await expect(p.helpBar).toBeVisible()
      await expect(p.switchFor(ROW.flats)).toHaveAttribute('aria-checked', 'false')
      expect(await page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY)).toBe(
        '{"enharmonic":"sharps","showInversions":true,"keyLabels":"octaves","maxAlternatives":10,"showHelpBar":true}',
      )
    })
  })

  test.describe('chord search', () => {
    for (const [typed, marked] of [
      ['Cmaj7', ['B', 'C', 'E', 'G']],
      ['Dm', ['A', 'D', 'F']],
      ['Eb', ['A#', 'D#', 'G']],
      ['C/E', ['C', 'E', 'G']],
      ['  g # ', ['C', 'D#', 'G#']],
      ['H7', []],
      ['maj7', []],
      ['constructor', []],
      ['C constructor', []],
      ['__proto__', []],
    ] as const) {
      test(`"${typed}" marks ${marked.length ? marked.join(' ') : 'nothing'}`, async ({ page }) => {
        await page.goto('/')
        const p = parts(page)
        await p.search.fill(typed)
        await expect.poll(() => markedPitchClasses(page)).toEqual([...marked])
        // The search marks keys and nothing else; the held chord stays lit.
        await expect(p.chordName).toHaveText('D7add6/A')
        await expect(p.pressedKeys).toHaveCount(5)
      })
    }

    test('marks every octave shown, and clearing the field removes the marks', async ({ page }) => {
      await page.goto('/')
      const p = parts(page)
      await p.search.fill('Dm')
      // D3 is held, so it shows the held colour rather than the mark.
      await expect(page.locator('.bg-amber-500[aria-label^="D"]')).toHaveCount(3)
      await expect(p.key('D3')).toHaveClass(/bg-sky-600/)
      await p.search.fill('')
      await expect.poll(() => markedPitchClasses(page)).toEqual([])
    })
  })

  test.describe('info dialog', () => {
    test('opens from the logo, stays open on its content, closes on the backdrop', async ({ page }) => {
      await page.goto('/')
      const p = parts(page)
      await expect(p.dialog).toBeHidden()
      await p.logo.click()
      await expect(p.dialog).toBeVisible()
      await expect(p.dialog).toContainText('Version 1.0.0')
      await expect(p.dialog.locator('[autofocus]')).toBeFocused()

      // Centred in the viewport.
      const box = (await p.dialog.boundingBox())!
      expect(Math.abs(box.x + box.width / 2 - 640)).toBeLessThan(1)
      expect(Math.abs(box.y + box.height / 2 - 426)).toBeLessThan(1)

      await p.dialog.getByText('Version 1.0.0').click()
      await expect(p.dialog).toBeVisible()
      await page.mouse.click(20, 20)
      await expect(p.dialog).toBeHidden()

      // It can be opened again, and Escape closes it.
      await p.logo.click()
      await expect(p.dialog).toBeVisible()
      await page.keyboard.press('Escape')
      await expect(p.dialog).toBeHidden()
    })

    test('links to the maker in a new window and stays open', async ({ page, context }) => {
      // The maker's address is a placeholder: answer it here, not from the network.
      await context.route('https://example.com/**', (route) =>
        route.fulfill({ contentType: 'text/html', body: '<title>Marrowtide</title>' }),
      )
      await page.goto('/')
      const p = parts(page)
      await p.logo.click()
      const link = p.dialog.getByRole('link', { name: 'Marrowtide' })
      await expect(link).toHaveAttribute('rel', 'noopener noreferrer')
      const [popup] = await Promise.all([context.waitForEvent('page'), link.click()])
      // The new window starts blank; wait for the maker's page before looking in it.
      await popup.waitForURL('https://example.com/')
      await expect(popup).toHaveTitle('Marrowtide')
      expect(await popup.evaluate(() => window.opener)).toBeNull()
      await expect(p.dialog).toBeVisible()
    })
  })

  test('the copy button copies the name and shows a check mark for 1200 ms', async ({ page, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'])
    await page.clock.install()
    await page.goto('/')
    await pauseClock(page)
    const button = page.locator('div.group').getByRole('button', { name: 'Copy' })
    const checkMark = button.locator('svg.text-green-400')
    await button.click()
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe('D7add6/A')
    await page.clock.runFor(300)
    await expect(checkMark).toBeVisible()
    await page.clock.runFor(899)
    await expect(checkMark).toBeVisible()
    await page.clock.runFor(400)
    await expect(checkMark).toHaveCount(0)
    await expect(button.locator('img[alt="Copy"]')).toBeVisible()
  })

  test('every file comes from the root with the plug-in\'s MIME type, and the picture still decodes', async ({
    page,
    request,
  }) => {
    const files: string[] = []
    page.on('response', (response) => files.push(new URL(response.url()).pathname))
    await page.goto('/')
    await page.evaluate(() => document.fonts.ready)
    await expect.poll(() => files.some((f) => f.endsWith('.webp'))).toBe(true)

    const expected: Array<[RegExp, string]> = [
      [/^\/$/, 'text/html'],
      [/\.css$/, 'text/css'],
      [/\.js$/, 'application/javascript'],
      [/\.ttf$/, 'font/ttf'],
      [/\.webp$/, 'application/octet-stream'],
    ]
    for (const file of files.filter((f) => f.startsWith('/'))) {
      expect(file, 'a flat page: no folders').toMatch(/^\/[^/]*$/)
      const type = expected.find(([pattern]) => pattern.test(file))?.[1]
      expect(type, `${file} is an expected kind of file`).toBeDefined()
      const response = await request.get(file)
      expect(response.headers()['content-type'], file).toBe(type)
    }

    // Served as bytes of no named type, the texture must still be drawn.
    const webp = files.find((f) => f.endsWith('.webp'))!
    const size = await page.evaluate(async (src) => {
      const img = new Image()
      img.src = src
      await img.decode()
      return [img.naturalWidth, img.naturalHeight]
    }, webp)
    expect(size).toEqual([1080, 720])
  })

  test('looks right', async ({ page }, testInfo) => {
    await page.goto('/')
    await expect(parts(page).chordName).toHaveText('D7add6/A')
    await page.evaluate(() => document.fonts.ready)
    await page.waitForFunction(() => document.getAnimations().length === 0)
    // The fonts and the texture are the page's own files, served as the plug-in serves them.
    expect(await page.evaluate(() => [...document.fonts].filter((f) => f.status === 'loaded').length)).toBeGreaterThan(0)
    const texture = await page.evaluate(() => {
      const after = getComputedStyle(document.querySelector('.wood-overlay')!, '::after')
      return after.backgroundImage
    })
    expect(texture).toMatch(/wall-[\w-]+\.webp/)
    await page.screenshot({ path: testInfo.outputPath('outside.png') })
    await testInfo.attach('outside', { path: testInfo.outputPath('outside.png'), contentType: 'image/png' })
  })
})
