import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import Card from '../Card.vue'
import ChordDisplay from '../ChordDisplay.vue'
import CopyButton from '../CopyButton.vue'
import DetailBox from '../DetailBox.vue'
import SectionHeading from '../SectionHeading.vue'

type Props = InstanceType<typeof ChordDisplay>['$props']

const ROW = 'group relative flex items-center gap-3 text-center transition-opacity duration-200 flex-1 justify-center'

function display(props: Props) {
  const wrapper = mount(ChordDisplay, { props })
  const row = wrapper.get('.group')
  const name = row.get('span.font-display')
  const boxes = Object.fromEntries(
    wrapper.findAllComponents(DetailBox).map((box) => {
      const [label, value] = box.findAll('span')
      return [label?.text(), value?.text()]
    }),
  )
  const copy = wrapper.findComponent(CopyButton)
  return {
    wrapper,
    rowClass: row.attributes('class'),
    parts: name.findAll(':scope > span').map((s) => [s.text(), s.attributes('class') ?? '']),
    boxes,
    copyText: copy.exists() ? copy.props('text') : null,
  }
}

describe('chord display', () => {
  it('shows dashes and no copy button when nothing is held', () => {
    const { wrapper, rowClass, parts, boxes, copyText } = display({})
    expect(wrapper.get('h2').text()).toBe('Chord Display')
    expect(rowClass).toBe(`${ROW} opacity-100`)
    expect(parts).toEqual([['—', 'text-taupe-500']])
    expect(copyText).toBeNull()
    expect(boxes).toEqual({ Bass: '—', Notes: '—', Type: '—', Inversion: '—', Keys: '—', Octave: '—' })
  })

  it('shows one held note faintly, without slash, type or copy button', () => {
    const { rowClass, parts, boxes, copyText } = display({
      rootNote: 'E',
      noteCount: 1,
      lowestNote: 'E',
      individualNotes: ['E'],
      octaveRange: '4',
    })
    expect(rowClass).toBe(`${ROW} opacity-25`)
    expect(parts).toEqual([['E', 'font-bold text-amber-300']])
    expect(copyText).toBeNull()
    expect(boxes).toEqual({ Bass: 'E', Notes: 'E', Type: '—', Inversion: '—', Keys: '1', Octave: '4' })
  })

  it('keeps the type empty below three notes', () => {
    const { rowClass, boxes, copyText } = display({ rootNote: 'C', chordQuality: '5', noteCount: 2, lowestNote: 'C' })
    expect(rowClass).toBe(`${ROW} opacity-25`)
    expect(boxes.Type).toBe('—')
    expect(copyText).toBeNull()
  })

  it('names three octaves of one pitch class at full strength with a copy button', () => {
    const { rowClass, parts, boxes, copyText } = display({ rootNote: 'C', noteCount: 3, lowestNote: 'C' })
    expect(rowClass).toBe(`${ROW} opacity-100`)
    expect(parts).toEqual([['C', 'font-bold text-amber-300']])
    expect(copyText).toBe('C')
    expect(boxes.Type).toBe('—')
    expect(boxes.Keys).toBe('3')
  })

  it('names the type and adds the lowest note as a slash, also in the copy text', () => {
    const { parts, boxes, copyText } = display({
      rootNote: 'D',
      chordQuality: 'maj',
      noteCount: 3,
      lowestNote: 'A',
      individualNotes: ['A', 'D', 'F#'],
      inversionLabel: '2nd · D',
      octaveRange: '3–4',
    })
    expect(parts).toEqual([
      ['D', 'font-bold text-amber-300'],
      ['maj', 'text-amber-300/50 font-semibold'],
      ['/A', 'text-amber-300/50 font-semibold'],
    ])
    expect(copyText).toBe('Dmaj/A')
    expect(boxes).toEqual({
      Bass: 'A',
      Notes: 'A D F#',
      Type: 'Major',
      Inversion: '2nd · D',
      Keys: '3',
      Octave: '3–4',
    })
  })

  it.each<[string, Array<[string, boolean]>]>([
    ['maj#5add9', [['maj#5', false], ['add9', true]]],
    ['minadd9', [['min', false], ['add9', true]]],
    ['sus2 sus4', [['sus2 sus4', false]]],
    ['add9', [['add9', true]]],
    ['7(add9,11)', [['7', false], ['(add9,11)', true]]],
    ['maj7add9add13', [['maj7', false], ['add9', true], ['add13', true]]],
    ['', []],
  ])('cuts the quality %j into normal and light segments', (chordQuality, expected) => {
    const { parts } = display({ rootNote: 'C', chordQuality, noteCount: 4, lowestNote: 'C' })
    expect(parts.slice(1)).toEqual(
      expected.map(([text, light]) => [text, light ? 'text-sky-300 font-normal' : 'text-amber-300/50 font-semibold']),
    )
  })

  it('draws a held-over chord in taupe greys with its copy button dimmed', () => {
    const { wrapper, rowClass, parts, copyText } = display({
      rootNote: 'C',
      chordQuality: 'maj#5add9',
      noteCount: 4,
      lowestNote: 'E',
      individualNotes: ['E', 'C', 'G#', 'D'],
      ghost: true,
    })
    expect(rowClass).toBe(`${ROW} opacity-100`)
    expect(parts).toEqual([
      ['C', 'font-bold text-taupe-600'],
      ['maj#5', 'text-taupe-700 font-semibold'],
      ['add9', 'text-taupe-700 font-normal'],
      ['/E', 'text-taupe-700 font-semibold'],
    ])
    expect(copyText).toBe('Cmaj#5add9/E')
    expect(wrapper.findComponent(CopyButton).props('ghost')).toBe(true)
    expect(wrapper.findAllComponents(DetailBox).every((box) => box.props('ghost'))).toBe(true)
  })

  it('shows an unnamed chord like any root, slash included', () => {
    const { parts, copyText } = display({ rootNote: '\u2013', noteCount: 3, lowestNote: 'C' })
    expect(parts.map(([text]) => text)).toEqual(['\u2013', '/C'])
    expect(copyText).toBe('\u2013/C')
  })
})

describe('detail box', () => {
  it.each<[string, { value?: string; ghost?: boolean }, string, string]>([
    ['a value', { value: 'C E G' }, 'C E G', 'font-medium text-taupe-200'],
    ['a held-over value', { value: 'C E G', ghost: true }, 'C E G', 'font-medium text-taupe-600'],
    ['an empty value', { value: '' }, '—', 'font-medium text-taupe-500'],
    ['an empty held-over value', { value: '', ghost: true }, '—', 'font-medium text-taupe-500'],
    ['no value at all', {}, '—', 'font-medium text-taupe-200'],
  ])('shows %s', (_case, props, text, valueClass) => {
    const wrapper = mount(DetailBox, { props: { label: 'Notes', ...props } })
    const [label, value] = wrapper.findAll('span')
    expect(wrapper.attributes('class')).toBe(
      'flex flex-col items-center rounded-lg bg-taupe-900 border-2 border-taupe-800 px-4 py-2 gap-2',
    )
    expect(label?.text()).toBe('Notes')
    expect(label?.attributes('class')).toBe('uppercase tracking-wider text-taupe-500 font-semibold')
    expect(value?.text()).toBe(text)
    expect(value?.attributes('class')).toBe(valueClass)
  })
})

describe('panel parts', () => {
  it.each([
    [undefined, 'font-bold uppercase tracking-wider text-taupe-500'],
    ['text-amber-300', 'font-bold uppercase tracking-wider text-amber-300'],
  ])('heading with colour %s', (color, expected) => {
    const wrapper = mount(SectionHeading, { props: color ? { color } : {}, slots: { default: 'Settings' } })
    expect(wrapper.element.tagName).toBe('H2')
    expect(wrapper.attributes('class')).toBe(expected)
    expect(wrapper.text()).toBe('Settings')
  })

  it('card wraps its content and takes the caller\'s classes', () => {
    const wrapper = mount(Card, { slots: { default: '<p>inside</p>' }, attrs: { class: 'extra' } })
    expect(wrapper.attributes('class')).toBe(
      'flex flex-col gap-8 rounded-2xl bg-white/8 p-8 pt-6 h-full overflow-auto extra',
    )
    expect(wrapper.get('p').text()).toBe('inside')
  })
})
