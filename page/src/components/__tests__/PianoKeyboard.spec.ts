import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import PianoKeyboard from '../PianoKeyboard.vue'
import type { Enharmonic } from '@/stores/settingsRecord'

type Props = InstanceType<typeof PianoKeyboard>['$props']

// What the page shell passes.
const PAGE: Props = { octaves: 4, startOctave: 2, keyboardHeight: 140, labels: 'octaves', labelSize: '0.875rem' }

const keyboard = (props: Props = {}) => mount(PianoKeyboard, { props: { ...PAGE, ...props } })

const keyArea = (w: VueWrapper) => w.get('.grid.select-none:not(.overflow-auto)')
const keys = (w: VueWrapper) => keyArea(w).findAll(':scope > div')
const key = (w: VueWrapper, name: string) => keyArea(w).get(`[aria-label="${name}"]`)
const colour = (w: VueWrapper, name: string) =>
  key(w, name)
    .classes()
    .find((c) => c.startsWith('bg-'))
const prev = (w: VueWrapper) => w.get('img[alt="Previous octave"]').element.parentElement as HTMLButtonElement
const next = (w: VueWrapper) => w.get('img[alt="Next octave"]').element.parentElement as HTMLButtonElement
const octaveTitles = (w: VueWrapper) => w.findAll('span.flex-1.text-center').map((s) => s.text())
const labelTexts = (w: VueWrapper) => keys(w).flatMap((k) => (k.find('span').exists() ? [k.get('span').text()] : []))

async function press(button: HTMLButtonElement, times = 1, w?: VueWrapper) {
  for (let i = 0; i < times; i++) {
    button.click()
    await w?.vm.$nextTick()
  }
}

afterEach(() => vi.restoreAllMocks())

describe('piano keyboard: keys', () => {
  it('shows the page keyboard, C2 to B5: 28 white keys, then 20 black keys', () => {
    const w = keyboard()
    const all = keys(w)
    expect(all).toHaveLength(48)
    const white = all.slice(0, 28)
    const black = all.slice(28)
    expect(white.every((k) => !k.classes().includes('z-10'))).toBe(true)
    expect(black.every((k) => k.classes().includes('z-10'))).toBe(true)
    expect(white[0]?.attributes('aria-label')).toBe('C2')
    expect(white[27]?.attributes('aria-label')).toBe('B5')
    expect(black[0]?.attributes('aria-label')).toBe('C#2')
    expect(black[19]?.attributes('aria-label')).toBe('A#5')
    expect(octaveTitles(w)).toEqual(['Octave 2', 'Octave 3', 'Octave 4', 'Octave 5'])
  })

  it('places the keys on a 42-column grid per octave', () => {
    const w = keyboard()
    const area = keyArea(w).element as HTMLElement
    expect(area.style.gridTemplateColumns).toBe('repeat(168, 1fr)')
    expect(area.style.gridTemplateRows).toBe('1fr')
    expect(area.style.height).toBe('140px')
    expect(area.style.width).toBe('100%')
    expect((key(w, 'C3').element as HTMLElement).style.gridColumn).toBe('43 / span 6')
    expect((key(w, 'C#2').element as HTMLElement).style.gridColumn).toBe('5 / span 4')
    expect((key(w, 'B5').element as HTMLElement).style.gridColumn).toBe('163 / span 6')
    expect((key(w, 'A#5').element as HTMLElement).style.height).toBe('60%')

    const header = w.get('.overflow-auto').element as HTMLElement
    expect(header.style.gridTemplateColumns).toBe('repeat(168, 1fr)')
    const cells = w.findAll('.overflow-auto > div').map((c) => (c.element as HTMLElement).style.gridColumn)
    expect(cells).toEqual(['1 / span 42', '43 / span 42', '85 / span 42', '127 / span 42'])
  })

  it.each([
    [{ keyboardHeight: '10rem', labelSize: 12 }, '10rem', '12px'],
    [{ keyboardHeight: 90, labelSize: '0.875rem' }, '90px', '0.875rem'],
  ])('takes sizes as pixels or CSS lengths: %j', (sizes, height, fontSize) => {
    const w = keyboard(sizes)
    expect((keyArea(w).element as HTMLElement).style.height).toBe(height)
    const label = key(w, 'C4').get('span').element as HTMLElement
    expect(label.style.fontSize).toBe(fontSize)
    expect(label.style.paddingBottom).toBe('0.5em')
  })
})

describe('piano keyboard: paging', () => {
  it.each([
    [2, 4, false, false],
    [0, 4, true, false],
    [4, 4, false, false],
    [5, 4, false, true],
    [7, 1, false, false],
    [8, 1, false, true],
  ])('from octave %i with %i octaves: previous disabled %s, next disabled %s', (startOctave, octaves, prevOff, nextOff) => {
    const w = keyboard({ startOctave, octaves })
    expect(prev(w).disabled).toBe(prevOff)
    expect(next(w).disabled).toBe(nextOff)
    expect(prev(w).className).toBe(
      prevOff
        ? 'flex items-center justify-center h-10 w-10 rounded transition-all duration-150 outline-2 outline-transparent -outline-offset-2 cursor-default opacity-20'
        : 'flex items-center justify-center h-10 w-10 rounded transition-all duration-150 outline-2 outline-transparent -outline-offset-2 cursor-pointer opacity-60 hover:opacity-100 focus-visible:outline-amber-500/60 active:scale-90',
    )
  })

  it('moves up to octaves 5 to 8 and stops there', async () => {
    const w = keyboard()
    await press(next(w), 3, w)
    expect(octaveTitles(w)).toEqual(['Octave 5', 'Octave 6', 'Octave 7', 'Octave 8'])
    expect(keys(w)[0]?.attributes('aria-label')).toBe('C5')
    expect(keyArea(w).find('[aria-label="B8"]').exists()).toBe(true)
    expect(next(w).disabled).toBe(true)
    await press(next(w), 1, w)
    expect(octaveTitles(w)[0]).toBe('Octave 5')
  })

  it('moves down to octave 0 and stops there', async () => {
    const w = keyboard()
    await press(prev(w), 3, w)
    expect(octaveTitles(w)).toEqual(['Octave 0', 'Octave 1', 'Octave 2', 'Octave 3'])
    expect(prev(w).disabled).toBe(true)
  })

  it('puts both buttons in the one cell of a single octave', () => {
    const w = keyboard({ octaves: 1 })
    const cells = w.findAll('.overflow-auto > div')
    expect(cells).toHaveLength(1)
    expect(cells[0]?.findAll('button')).toHaveLength(2)
  })

  it('goes back to the start octave when that prop changes, and only then', async () => {
    const w = keyboard()
    await press(next(w), 2, w)
    await w.setProps({ activeNotes: [60] })
    expect(octaveTitles(w)[0]).toBe('Octave 4')
    await w.setProps({ startOctave: 1 })
    expect(octaveTitles(w)[0]).toBe('Octave 1')
  })

  it('does not follow held notes outside the view', async () => {
    const w = keyboard({ activeNotes: [30] })
    expect(octaveTitles(w)[0]).toBe('Octave 2')
    expect(keys(w).some((k) => k.attributes('aria-pressed') === 'true')).toBe(false)
  })
})

describe('piano keyboard: colours', () => {
  it.each([
    ['C4', { activeNotes: [60] }, 'bg-sky-600', 'true'],
    ['C#4', { activeNotes: [61] }, 'bg-sky-800', 'true'],
    ['E3', { hintPitchClasses: ['C', 'E', 'G'] }, 'bg-amber-500', 'false'],
    ['F#5', { hintPitchClasses: ['F#'] }, 'bg-amber-700', 'false'],
    ['C4', { activeNotes: [60], hintPitchClasses: ['C'] }, 'bg-sky-600', 'true'],
    ['D4', {}, 'bg-piano-white', 'false'],
    ['D#4', {}, 'bg-piano-black', 'false'],
  ])('%s with %j is %s', (name, props, expected, pressed) => {
    const w = keyboard(props)
    expect(colour(w, name)).toBe(expected)
    expect(key(w, name).attributes('aria-pressed')).toBe(pressed)
  })

  it('marks every C, E and G in all shown octaves and nothing else', () => {
    const w = keyboard({ hintPitchClasses: ['C', 'E', 'G'] })
    const marked = keys(w)
      .filter((k) => k.classes().includes('bg-amber-500'))
      .map((k) => k.attributes('aria-label'))
    expect(marked).toEqual(['C2', 'E2', 'G2', 'C3', 'E3', 'G3', 'C4', 'E4', 'G4', 'C5', 'E5', 'G5'])
  })

  it.each([[['Db']], [['E#']], [['Cb', 'B#', 'F##', 'c', '']]])('marks nothing for hint names %j', (hintPitchClasses) => {
    const w = keyboard({ hintPitchClasses })
    expect(keys(w).some((k) => k.classes().some((c) => c.startsWith('bg-amber')))).toBe(false)
  })

  it('writes whole class strings for white and black keys', () => {
    const w = keyboard({ activeNotes: [61] })
    expect(key(w, 'C4').attributes('class')).toBe(
      'row-start-1 flex flex-col items-center justify-end rounded-b-md border border-black transition-colors duration-75 bg-piano-white',
    )
    expect(key(w, 'C#4').attributes('class')).toBe(
      'row-start-1 z-10 flex flex-col items-center justify-end self-start rounded-b-md border border-black transition-colors duration-75 bg-sky-800',
    )
  })

  it('keeps the same key elements when the held notes change', async () => {
    const w = keyboard()
    const before = keys(w).map((k) => k.element)
    await w.setProps({ activeNotes: [60, 64, 67] })
    await w.setProps({ activeNotes: [61, 65] })
    const after = keys(w).map((k) => k.element)
    expect(after).toHaveLength(before.length)
    after.forEach((element, i) => expect(element).toBe(before[i]))
    expect(colour(w, 'C#4')).toBe('bg-sky-800')
    expect(colour(w, 'C4')).toBe('bg-piano-white')
  })
})

describe('piano keyboard: labels', () => {
  it.each<[string, Enharmonic, string[]]>([
    ['none', 'sharps', []],
    ['octaves', 'flats', ['C2', 'C3', 'C4', 'C5']],
  ])('labels %s with %s', (labels, enharmonic, expected) => {
    expect(labelTexts(keyboard({ labels, enharmonic }))).toEqual(expected)
  })

  it.each<[string, Enharmonic, string[]]>([
    ['all', 'flats', ['Db', 'Eb', 'Gb', 'Ab', 'Bb']],
    ['all', 'sharps', ['C#', 'D#', 'F#', 'G#', 'A#']],
    ['bogus', 'sharps', ['C#', 'D#', 'F#', 'G#', 'A#']],
  ])('labels %s with %s name every key', (labels, enharmonic, blackNames) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const w = keyboard({ octaves: 1, startOctave: 4, labels, enharmonic })
    expect(labelTexts(w)).toEqual(['C', 'D', 'E', 'F', 'G', 'A', 'B', ...blackNames])
    expect(key(w, 'C#4').attributes('aria-label')).toBe('C#4')
  })

  it.each([
    ['C4', { activeNotes: [60] }, 'font-bold text-white'],
    ['C4', {}, 'font-bold text-gray-600'],
    ['C4', { hintPitchClasses: ['C'] }, 'font-bold text-gray-600'],
    ['C#4', { activeNotes: [61] }, 'text-piano-label-black'],
    ['C#4', {}, 'text-piano-label-black'],
  ])('label of %s with %j has class %s', (name, props, expected) => {
    const w = keyboard({ labels: 'all', ...props })
    expect(key(w, name).get('span').attributes('class')).toBe(expected)
  })
})

describe('piano keyboard: a new chord', () => {
  // Every attribute the page writes to the keyboard while the notes change.
  async function writesFor(before: number[], after: number[], labels = 'all') {
    const w = mount(PianoKeyboard, { props: { ...PAGE, labels, activeNotes: before }, attachTo: document.body })
    const writes: string[] = []
    const observer = new MutationObserver((records) => {
      for (const r of records) {
        const owner = (r.target as Element).closest('[aria-label]')?.getAttribute('aria-label') ?? 'keyboard'
        writes.push(`${owner} ${r.attributeName}`)
      }
    })
    observer.observe(w.element, { attributes: true, subtree: true })
    await w.setProps({ activeNotes: after })
    await new Promise((done) => setTimeout(done))
    observer.disconnect()
    w.unmount()
    return writes.sort()
  }

  it('touches only the keys whose colour changes', async () => {
    // C major to A minor: A3 lit, G4 dark; C4 and E4 stay held.
    expect(await writesFor([60, 64, 67], [57, 60, 64])).toEqual([
      'A3 aria-pressed',
      'A3 class',
      'A3 class',
      'G4 aria-pressed',
      'G4 class',
      'G4 class',
    ])
  })

  it('leaves every key alone when the list is new but the notes are the same', async () => {
    expect(await writesFor([60, 64, 67], [60, 64, 67])).toEqual([])
  })

  it('rewrites no inline style', async () => {
    const writes = await writesFor([36, 40, 43], [61, 65, 68, 71], 'octaves')
    expect(writes.filter((w) => w.endsWith(' style'))).toEqual([])
  })
})
