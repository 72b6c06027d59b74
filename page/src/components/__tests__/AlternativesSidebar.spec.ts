import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import AlternativesSidebar from '../AlternativesSidebar.vue'
import CopyButton from '../CopyButton.vue'

const entry = (name: string, isComplete: boolean) => ({ name, isComplete })

/** The list's children as names, with "|" for the divider. */
function rows(wrapper: ReturnType<typeof mount>): string[] {
  const list = wrapper.get('aside div.flex.flex-col.gap-4 > div.flex.flex-col.gap-2')
  return list.findAll(':scope > *').map((child) =>
    child.classes().includes('border-t') ? '|' : child.get('span').text(),
  )
}

describe('alternatives sidebar', () => {
  it('shows a dash for an empty list', () => {
    const wrapper = mount(AlternativesSidebar)
    expect(wrapper.get('h2').text()).toBe('Alternatives')
    expect(wrapper.get('span.text-taupe-500').text()).toBe('—')
    expect(wrapper.findAllComponents(CopyButton)).toHaveLength(0)
  })

  it.each([
    ['complete only', [entry('Am7', true), entry('C6', true)], ['Am7', 'C6']],
    ['incomplete only', [entry('Cmaj9', false), entry('Am9', false)], ['Cmaj9', 'Am9']],
    [
      'both kinds, mixed',
      [entry('Cmaj9', false), entry('Am7', true), entry('F6/9', false), entry('C6', true)],
      ['Am7', 'C6', '|', 'Cmaj9', 'F6/9'],
    ],
  ])('groups %s: complete first, one divider only between two groups', (_case, alternatives, expected) => {
    const wrapper = mount(AlternativesSidebar, { props: { alternatives, noteCount: 4 } })
    expect(rows(wrapper)).toEqual(expected)
  })

  it('marks complete entries bold and gives each a small copy button for its name', () => {
    const wrapper = mount(AlternativesSidebar, {
      props: { alternatives: [entry('Am7', true), entry('Cmaj9', false)] },
    })
    const [complete, , incomplete] = wrapper.findAll('.justify-between, .border-t')
    expect(complete?.attributes('class')).toBe('flex items-center justify-between font-semibold text-taupe-300')
    expect(incomplete?.attributes('class')).toBe('flex items-center justify-between text-taupe-300')
    expect(wrapper.get('.border-t').attributes('class')).toBe('my-1 border-t border-taupe-700/50')
    expect(wrapper.findAllComponents(CopyButton).map((b) => [b.props('text'), b.props('size')])).toEqual([
      ['Am7', 20],
      ['Cmaj9', 20],
    ])
  })

  it('shows names as text, never as markup', () => {
    const wrapper = mount(AlternativesSidebar, { props: { alternatives: [entry('<b>C</b>', true)] } })
    expect(wrapper.find('b').exists()).toBe(false)
    expect(rows(wrapper)).toEqual(['<b>C</b>'])
  })
})
