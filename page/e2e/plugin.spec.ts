// The page inside the plug-in, with a stand-in for the framework's web-view
// objects defined before the page loads.
import {
  test,
  expect,
  parts,
  fakePluginHost,
  sendNotes,
  nativeCalls,
  answerGetSettings,
  pauseClock,
} from './fixtures'

const DEFAULTS = {
  enharmonic: 'sharps',
  showInversions: true,
  keyLabels: 'octaves',
  maxAlternatives: 10,
  showHelpBar: false,
}

test.describe('inside the plug-in', () => {
  test('asks for the settings once and applies the answer, also as restored text', async ({ page }) => {
    // A project restored by the host hands every value back as text.
    await fakePluginHost(page, {
      settings: { enharmonic: 'flats', showInversions: '0', keyLabels: 'all', maxAlternatives: '10', showHelpBar: '1' },
    })
    await page.goto('/')
    const p = parts(page)
    await expect(p.switchFor('Enharmonic spelling')).toHaveAttribute('aria-checked', 'true')
    await expect(p.switchFor('All key names in piano roll')).toHaveAttribute('aria-checked', 'true')
    await expect(p.switchFor('Show help bar')).toHaveAttribute('aria-checked', 'true')
    await expect(p.helpBar).toBeVisible()

    await sendNotes(page, [64, 67, 70, 72])
    await expect(p.chordName).toHaveText('C7/E')
    await expect(p.detail('Inversion')).toHaveText('Root · C') // inversions off
    await expect(p.key('A#4')).toHaveText('Bb')

    const calls = await nativeCalls(page)
    expect(calls.filter((c) => c.name === 'getSettings')).toEqual([
      { name: 'getSettings', params: [], resultId: expect.any(Number) },
    ])
    // The record was read as text and is written back once, in its own types.
    await expect.poll(() => nativeCalls(page, 'updateSettings')).toHaveLength(1)
    expect((await nativeCalls(page, 'updateSettings'))[0]!.params).toEqual([
      { enharmonic: 'flats', showInversions: false, keyLabels: 'all', maxAlternatives: 10, showHelpBar: true },
    ])
  })

  test.describe('restored text values', () => {
    for (const [what, settings, helpBarShown, maxAlternatives] of [
      ['"0" and "3"', { showHelpBar: '0', maxAlternatives: '3' }, false, 3],
      ['"1" and "1"', { showHelpBar: '1', maxAlternatives: '1' }, true, 1],
      ['"1" and "10"', { showHelpBar: '1', maxAlternatives: '10' }, true, 10],
    ] as const) {
      test(`${what} show as booleans and counts`, async ({ page }) => {
        await fakePluginHost(page, { settings: { ...DEFAULTS, ...settings } })
        await page.goto('/')
        const p = parts(page)
        await expect(p.switchFor('Show help bar')).toHaveAttribute('aria-checked', String(helpBarShown))
        await expect(p.helpBar).toHaveCount(helpBarShown ? 1 : 0)
        // C and E alone fit ten larger chords.
        await sendNotes(page, [60, 64])
        await expect(p.alternativeNames).toHaveCount(maxAlternatives)
      })
    }
  })

  test('a switch sends one "updateSettings" with the whole record', async ({ page }) => {
    await fakePluginHost(page, { settings: DEFAULTS, answerSettings: false })
    await page.goto('/')
    const p = parts(page)
    await expect.poll(() => nativeCalls(page, 'getSettings')).toHaveLength(1)
    await answerGetSettings(page)
    await page.evaluate(() => new Promise((done) => setTimeout(done, 0)))
    // The answer equals the defaults, so nothing is written back.
    expect(await nativeCalls(page, 'updateSettings')).toEqual([])

    await p.switchFor('All key names in piano roll').click()
    await page.evaluate(() => new Promise((done) => setTimeout(done, 0)))
    const updates = await nativeCalls(page, 'updateSettings')
    expect(updates.map((call) => call.params)).toEqual([[{ ...DEFAULTS, keyLabels: 'all' }]])
    // Nothing is kept in the browser's storage inside the plug-in.
    expect(await page.evaluate(() => localStorage.length)).toBe(0)
  })

  test('a change before the settings arrive is shown, not sent, and replaced', async ({ page }) => {
    await fakePluginHost(page, { settings: { ...DEFAULTS, keyLabels: 'none' }, answerSettings: false })
    await page.goto('/')
    const p = parts(page)
    const flats = p.switchFor('Enharmonic spelling')
    await flats.click()
    await expect(flats).toHaveAttribute('aria-checked', 'true')
    expect(await nativeCalls(page, 'updateSettings')).toEqual([])

    await answerGetSettings(page)
    await expect(flats).toHaveAttribute('aria-checked', 'false')
    await expect(p.key('C4').locator('span')).toHaveCount(0) // labels "none"
    await expect.poll(() => nativeCalls(page, 'updateSettings')).toHaveLength(1)
    expect((await nativeCalls(page, 'updateSettings'))[0]!.params).toEqual([{ ...DEFAULTS, keyLabels: 'none' }])
  })

  test('"midi-notes" drive the name, the boxes, the keyboard and the alternatives', async ({ page }) => {
    await fakePluginHost(page, { settings: DEFAULTS })
    await page.clock.install()
    await page.goto('/')
    await pauseClock(page)
    const p = parts(page)
    await expect(p.chordName).toHaveText('—')
    await expect(p.pressedKeys).toHaveCount(0)

    const steps = [
      { notes: [64], name: 'E', keys: '1', octave: '4', pressed: ['E4'], alternatives: [] },
      { notes: [60, 64], name: 'Cmaj', keys: '2', octave: '4', pressed: ['C4', 'E4'], alternatives: 10 },
      {
        notes: [60, 65, 67, 70, 73],
        name: 'Cb9sus',
        keys: '5',
        octave: '4–5',
        pressed: ['A#4', 'C#5', 'C4', 'F4', 'G4'],
        alternatives: ['C11b9'],
      },
      { notes: [48, 55, 64, 71], name: 'Cmaj7', keys: '4', octave: '3–4', pressed: ['B4', 'C3', 'E4', 'G3'], alternatives: [] },
    ]
    for (const step of steps) {
      await sendNotes(page, step.notes)
      await expect(p.chordName).toHaveText(step.name)
      await expect(p.detail('Keys')).toHaveText(step.keys)
      await expect(p.detail('Octave')).toHaveText(step.octave)
      const pressed = await p.pressedKeys.evaluateAll((keys) => keys.map((k) => k.getAttribute('aria-label')))
      expect(pressed.sort()).toEqual(step.pressed)

      // The list follows 100 ms after a change.
      await page.clock.runFor(99)
      await page.clock.runFor(1)
      if (typeof step.alternatives === 'number') {
        await expect(p.alternativeNames).toHaveCount(step.alternatives)
      } else if (step.alternatives.length === 0) {
        await expect(p.alternatives.locator('span.text-taupe-500')).toHaveText('—')
      } else {
        await expect(p.alternativeNames).toHaveText(step.alternatives)
      }
    }
  })

  test('the alternatives wait for 100 ms of quiet; a resent chord does not restart the wait', async ({ page }) => {
    await fakePluginHost(page, { settings: DEFAULTS })
    await page.clock.install()
    await page.goto('/')
    await pauseClock(page)
    const p = parts(page)
    const none = p.alternatives.locator('span.text-taupe-500')

    await sendNotes(page, [60, 65, 67, 70, 73])
    await page.clock.runFor(60)
    await sendNotes(page, [60, 65, 67, 70, 73]) // the plug-in resends every tick
    await page.clock.runFor(40)
    await expect(p.alternativeNames).toHaveText(['C11b9'])

    await sendNotes(page, [60, 64])
    await page.clock.runFor(60)
    await sendNotes(page, [60, 64, 67])
    await page.clock.runFor(99)
    await expect(p.alternativeNames).toHaveText(['C11b9'])
    await page.clock.runFor(1)
    await expect(none).toHaveText('—') // C major alone has no other name
  })

  test('a release dims the last chord after 100 ms; the keyboard follows at once', async ({ page }) => {
    await fakePluginHost(page, { settings: DEFAULTS })
    await page.clock.install()
    await page.goto('/')
    await pauseClock(page)
    const p = parts(page)

    await sendNotes(page, [60, 64, 67])
    await expect(p.chordName).toHaveText('Cmaj')
    await expect(p.chordRoot).toHaveClass(/text-amber-300/)
    await sendNotes(page, [])
    await expect(p.pressedKeys).toHaveCount(0)
    await page.clock.runFor(99)
    await expect(p.chordName).toHaveText('—')
    await page.clock.runFor(1)
    await expect(p.chordName).toHaveText('Cmaj')
    await expect(p.chordRoot).toHaveClass(/text-taupe-600/)
    await expect(p.detail('Notes')).toHaveText('C E G')
    await expect(p.pressedKeys).toHaveCount(0)
    await expect(p.alternatives.locator('span.text-taupe-500')).toHaveText('—')

    // A key pressed ends the dimmed display at once.
    await sendNotes(page, [62])
    await expect(p.chordName).toHaveText('D')
    await expect(p.chordRoot).toHaveClass(/text-amber-300/)
  })

  test.describe('zoom follows the window', () => {
    for (const [width, height, zoom] of [
      [1280, 852, '1'],
      [640, 426, '0.5'],
      [1000, 852, String(1000 / 1280)],
      [1280, 426, '0.5'],
    ] as const) {
      test(`${width} x ${height} gives ${zoom}`, async ({ page }) => {
        await fakePluginHost(page, { settings: DEFAULTS })
        await page.goto('/')
        await page.setViewportSize({ width, height })
        await expect.poll(() => page.locator('#app').evaluate((app) => getComputedStyle(app).zoom)).toBe(zoom)
      })
    }

    test('from one size to another', async ({ page }) => {
      await fakePluginHost(page, { settings: DEFAULTS })
      await page.setViewportSize({ width: 640, height: 426 })
      await page.goto('/')
      const zoom = () => page.locator('#app').evaluate((app) => getComputedStyle(app).zoom)
      await expect.poll(zoom).toBe('0.5')
      await page.setViewportSize({ width: 1280, height: 852 })
      await expect.poll(zoom).toBe('1')
    })
  })

  test('looks right', async ({ page }, testInfo) => {
    await fakePluginHost(page, { settings: { ...DEFAULTS, showHelpBar: '1' } })
    await page.setViewportSize({ width: 960, height: 639 })
    await page.goto('/')
    const p = parts(page)
    await sendNotes(page, [60, 64])
    await expect(p.alternativeNames).toHaveCount(10)
    await sendNotes(page, [60, 65, 67, 70, 73])
    await p.search.fill('Dm')
    await expect(p.chordName).toHaveText('Cb9sus')
    await expect(p.alternativeNames).toHaveText(['C11b9'])
    await page.evaluate(() => document.fonts.ready)
    await page.waitForFunction(() => document.getAnimations().length === 0)
    await page.screenshot({ path: testInfo.outputPath('inside.png') })
    await testInfo.attach('inside', { path: testInfo.outputPath('inside.png'), contentType: 'image/png' })
  })
})
