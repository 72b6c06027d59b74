import { beforeEach, describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'
import { useHelpBar } from '@/composables/useHelpBar'
import { useSettingsStore } from '@/stores/useSettingsStore'
import SettingsPanel from '../SettingsPanel.vue'
import ToggleSwitch from '../ToggleSwitch.vue'

const ROWS = {
  enharmonic: 'Enharmonic spelling',
  keyLabels: 'All key names in piano roll',
  showHelpBar: 'Show help bar',
} as const

function mountPanel(searchQuery = '') {
  const wrapper = mount(SettingsPanel, { props: { searchQuery } })
  const row = (label: string) => wrapper.findAll('label').find((l) => l.text() === label)!
  const switchOf = (label: string) => row(label).find('[role="switch"]')
  return { wrapper, row, switchOf }
}

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
  useHelpBar().clear()
})

describe('SettingsPanel switches', () => {
  it.each([
    ['enharmonic', ROWS.enharmonic, 'sharps', 'flats'],
    ['keyLabels', ROWS.keyLabels, 'octaves', 'all'],
    ['showHelpBar', ROWS.showHelpBar, false, true],
  ] as const)('%s: off at %j, a click writes %j and back', async (key, label, off, on) => {
    const settings = useSettingsStore()
    const { switchOf } = mountPanel()
    expect(settings[key]).toBe(off)
    expect(switchOf(label).attributes('aria-checked')).toBe('false')

    await switchOf(label).trigger('click')
    expect(settings[key]).toBe(on)
    expect(switchOf(label).attributes('aria-checked')).toBe('true')

    await switchOf(label).trigger('click')
    expect(settings[key]).toBe(off)
    expect(switchOf(label).attributes('aria-checked')).toBe('false')
  })

  it('shows key labels "none" as off and switches it to "all", then "octaves"', async () => {
    const settings = useSettingsStore()
    settings.keyLabels = 'none'
    const { switchOf } = mountPanel()
    await nextTick()
    expect(switchOf(ROWS.keyLabels).attributes('aria-checked')).toBe('false')
    await switchOf(ROWS.keyLabels).trigger('click')
    expect(settings.keyLabels).toBe('all')
    await switchOf(ROWS.keyLabels).trigger('click')
    expect(settings.keyLabels).toBe('octaves')
  })

  it('follows the store when the start-up load replaces the values', async () => {
    localStorage.setItem(
      'quillarent-settings',
      JSON.stringify({ enharmonic: 'flats', keyLabels: 'all', showHelpBar: true }),
    )
    const { switchOf } = mountPanel()
    await useSettingsStore().init()
    await nextTick()
    for (const label of Object.values(ROWS)) {
      expect(switchOf(label).attributes('aria-checked')).toBe('true')
    }
  })

  it('a click on the row text works its switch', async () => {
    const settings = useSettingsStore()
    const { row } = mountPanel()
    // jsdom follows a label's activation to the control it holds, as browsers do.
    ;(row(ROWS.enharmonic).find('span').element as HTMLElement).click()
    await nextTick()
    expect(settings.enharmonic).toBe('flats')
  })

  it('the switch only asks; what it shows is the value it is given', async () => {
    const wrapper = mount(ToggleSwitch, { props: { modelValue: false } })
    await wrapper.trigger('click')
    await wrapper.trigger('click')
    expect(wrapper.emitted('update:modelValue')).toEqual([[true], [true]])
    expect(wrapper.attributes('aria-checked')).toBe('false')
  })
})

describe('SettingsPanel help texts', () => {
  it.each([
    [ROWS.enharmonic, 'Uses flats instead of sharps everywhere.'],
    [ROWS.keyLabels, 'Labels every white key in the piano roll instead of only octave markers.'],
    [ROWS.showHelpBar, 'Shows contextual help text below the piano roll.'],
  ])('hovering %j shows its description; leaving clears it', async (label, description) => {
    const { state } = useHelpBar()
    const { row } = mountPanel()
    await row(label).trigger('mouseenter')
    expect(state).toEqual({ label, description })
    await row(label).trigger('mouseleave')
    expect(state).toEqual({ label: '', description: '' })
  })

  it('hovering the search block explains the search', async () => {
    const { state } = useHelpBar()
    const { wrapper } = mountPanel()
    const block = wrapper.find('input').element.parentElement!
    block.dispatchEvent(new MouseEvent('mouseenter'))
    expect(state).toEqual({
      label: 'Chord name',
      description: 'Search by typing a chord name broken down into its component parts.',
    })
    block.dispatchEvent(new MouseEvent('mouseleave'))
    expect(state.label).toBe('')
  })

  it('moving from one row into the next shows the next', async () => {
    const { state } = useHelpBar()
    const { row } = mountPanel()
    await row(ROWS.enharmonic).trigger('mouseenter')
    await row(ROWS.enharmonic).trigger('mouseleave')
    await row(ROWS.showHelpBar).trigger('mouseenter')
    expect(state.label).toBe(ROWS.showHelpBar)
  })
})

describe('SettingsPanel search field', () => {
  it('shows the query and passes every edit on unchanged', async () => {
    const { wrapper } = mountPanel('Dm')
    const input = wrapper.find('input')
    expect(input.attributes()).toMatchObject({
      id: 'chord-search',
      type: 'search',
      placeholder: 'e.g. Cmaj7, Dm...',
      spellcheck: 'false',
    })
    expect(input.element.value).toBe('Dm')
    expect(wrapper.find('label[for="chord-search"]').text()).toBe('Chord name')

    await input.setValue(' c maj7 ')
    await input.setValue('')
    expect(wrapper.emitted('update:searchQuery')).toEqual([[' c maj7 '], ['']])
  })
})
