import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { computed, nextTick, ref } from 'vue'
import { useHelpBar } from '@/composables/useHelpBar'
import { useSettingsStore } from '@/stores/useSettingsStore'
import App from '../App.vue'

interface Alternative {
  name: string
  isComplete: boolean
}

// The analysis under the test's control: the shell's own logic is what is tested.
const live = vi.hoisted(() => ({
  alternatives: undefined as unknown as { value: Alternative[] },
  noteCount: undefined as unknown as { value: number },
}))

vi.mock('@/composables/useChordAnalysis', () => ({
  useChordAnalysis: () => {
    const text = computed(() => '')
    return {
      rootNote: text,
      chordQuality: text,
      bassNote: text,
      isInversion: computed(() => false),
      alternatives: computed(() => live.alternatives.value),
      noteCount: computed(() => live.noteCount.value),
      individualNotes: computed(() => []),
      lowestNote: text,
      octaveRange: text,
      inversionLabel: text,
    }
  },
}))

const AlternativesSidebar = {
  name: 'AlternativesSidebar',
  props: ['alternatives', 'noteCount'],
  template: '<aside />',
}

function mountApp() {
  return mount(App, {
    global: {
      stubs: { AlternativesSidebar, ChordDisplay: true, PianoKeyboard: true, TopBar: true },
    },
  })
}

function shown(wrapper: VueWrapper): Alternative[] {
  return wrapper.findComponent(AlternativesSidebar).props('alternatives')
}

const entry = (name: string, isComplete = true): Alternative => ({ name, isComplete })

async function play(alternatives: Alternative[], noteCount: number) {
  live.alternatives.value = alternatives
  live.noteCount.value = noteCount
  await nextTick()
}

async function wait(ms: number) {
  vi.advanceTimersByTime(ms)
  await nextTick()
}

beforeEach(() => {
  vi.useFakeTimers()
  localStorage.clear()
  setActivePinia(createPinia())
  useHelpBar().clear()
  live.alternatives = ref<Alternative[]>([])
  live.noteCount = ref(0)
})

afterEach(() => {
  vi.useRealTimers()
})

describe('App alternatives list', () => {
  it('follows a change 100 ms later', async () => {
    const wrapper = mountApp()
    await play([entry('Am7'), entry('C6/A')], 4)
    await wait(99)
    expect(shown(wrapper)).toEqual([])
    await wait(1)
    expect(shown(wrapper)).toEqual([entry('Am7'), entry('C6/A')])
  })

  it.each([
    [0, []],
    [1, []],
    [2, [entry('C5')]],
  ])('with %i held notes shows %j', async (count, expected) => {
    const wrapper = mountApp()
    await play([entry('C5')], count)
    await wait(100)
    expect(shown(wrapper)).toEqual(expected)
  })

  it('shows only the last of changes less than 100 ms apart, 100 ms after it', async () => {
    const wrapper = mountApp()
    await play([entry('C')], 3)
    await wait(60)
    await play([entry('Cmaj7')], 4)
    await wait(60)
    expect(shown(wrapper)).toEqual([])
    await wait(39)
    expect(shown(wrapper)).toEqual([])
    await wait(1)
    expect(shown(wrapper)).toEqual([entry('Cmaj7')])
  })

  it('a resent chord with the same names does not restart the wait', async () => {
    const wrapper = mountApp()
    await play([entry('Dm')], 3)
    await wait(60)
    await play([entry('Dm')], 3) // a new list object, equal in content
    await wait(40)
    expect(shown(wrapper)).toEqual([entry('Dm')])
  })

  it('keeps the list it copied, whatever happens to the live one', async () => {
    const wrapper = mountApp()
    const list = [entry('G7')]
    await play(list, 4)
    list.push(entry('Bdim/G', false))
    await wait(100)
    expect(shown(wrapper)).toEqual([entry('G7')])
  })

  it('empties 100 ms after the keys are released', async () => {
    const wrapper = mountApp()
    await play([entry('E')], 3)
    await wait(100)
    await play([], 0)
    await wait(99)
    expect(shown(wrapper)).toEqual([entry('E')])
    await wait(1)
    expect(shown(wrapper)).toEqual([])
  })
})

describe('App help bar', () => {
  const IDLE = 'Hover over elements for more info.'
  const helpBar = (wrapper: VueWrapper) => wrapper.find('.text-sm.text-taupe-400')

  it('is absent while the setting is off', () => {
    expect(helpBar(mountApp()).exists()).toBe(false)
  })

  it('shows the idle text, then what is hovered, then the idle text again', async () => {
    useSettingsStore().showHelpBar = true
    const wrapper = mountApp()
    await nextTick()
    expect(helpBar(wrapper).text()).toBe(IDLE)

    const row = wrapper.findAll('label').find((l) => l.text() === 'Enharmonic spelling')!
    await row.trigger('mouseenter')
    const spans = helpBar(wrapper).findAll('span')
    expect(spans.map((s) => s.text())).toEqual([
      'Enharmonic spelling',
      'Uses flats instead of sharps everywhere.',
    ])
    expect(spans[0]?.classes()).toEqual(['font-bold', 'text-taupe-200'])

    await row.trigger('mouseleave')
    expect(helpBar(wrapper).text()).toBe(IDLE)
  })

  it('appears and goes with the switch', async () => {
    const wrapper = mountApp()
    const toggle = wrapper.findAll('label').find((l) => l.text() === 'Show help bar')!.find('button')
    await toggle.trigger('click')
    expect(helpBar(wrapper).exists()).toBe(true)
    await toggle.trigger('click')
    expect(helpBar(wrapper).exists()).toBe(false)
  })
})
