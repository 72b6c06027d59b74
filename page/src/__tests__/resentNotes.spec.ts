import { beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'
import { analyseChord } from '@/music'
import { useNotesStore } from '@/stores/useNotesStore'
import App from '../App.vue'

// The real analysis, counted.
vi.mock('@/music', async (importOriginal) => {
  const music = await importOriginal<typeof import('@/music')>()
  return { ...music, analyseChord: vi.fn(music.analyseChord) }
})

// How often each component has been redrawn, by name.
const updates = new Map<string, number>()
const countUpdates = {
  updated(this: { $options: { name?: string; __name?: string } }) {
    const name = this.$options.name ?? this.$options.__name ?? '?'
    updates.set(name, (updates.get(name) ?? 0) + 1)
  },
}

async function mountWithNotes(notes: number[]) {
  setActivePinia(createPinia())
  const wrapper = mount(App, { global: { mixins: [countUpdates] }, attachTo: document.body })
  useNotesStore().setActiveNotes(notes)
  await nextTick()
  // Past the alternatives' 100 ms wait, so nothing is left to follow.
  await new Promise((done) => setTimeout(done, 150))
  await nextTick()
  updates.clear()
  vi.mocked(analyseChord).mockClear()
  return wrapper
}

describe('the same notes sent again', () => {
  beforeEach(() => updates.clear())

  it.each([
    ['a chord', [48, 60, 64, 67, 71]],
    ['one note', [64]],
    ['no notes', []],
    ['all 128 notes', [...Array(128).keys()]],
  ])('%s: the analysis runs for every event and nothing is redrawn', async (_, notes) => {
    const wrapper = await mountWithNotes(notes)
    for (let i = 0; i < 5; i++) {
      useNotesStore().setActiveNotes([...notes])
      await nextTick()
    }
    await new Promise((done) => setTimeout(done, 150))
    await nextTick()
    expect(vi.mocked(analyseChord)).toHaveBeenCalledTimes(5)
    expect(Object.fromEntries(updates)).toEqual({})
    wrapper.unmount()
  })

  it('a changed list is drawn at once', async () => {
    const wrapper = await mountWithNotes([60, 64, 67])
    useNotesStore().setActiveNotes([57, 60, 64, 67])
    await nextTick()
    expect(vi.mocked(analyseChord)).toHaveBeenCalledTimes(1)
    expect(updates.get('ChordDisplay')).toBeGreaterThan(0)
    expect(updates.get('PianoKeyboard')).toBeGreaterThan(0)
    expect(wrapper.find('span.font-display.text-4xl').text()).toBe('Amin7')
    wrapper.unmount()
  })
})

describe('the chord kept after release', () => {
  it('is the last one played when block chords of one size replace each other', async () => {
    const wrapper = await mountWithNotes([60, 64, 67])
    for (const notes of [[62, 65, 69], [62, 65, 69], [62, 65, 69]]) {
      useNotesStore().setActiveNotes(notes)
      await nextTick()
    }
    useNotesStore().setActiveNotes([])
    await nextTick()
    await new Promise((done) => setTimeout(done, 150))
    await nextTick()
    const name = wrapper.find('span.font-display.text-4xl')
    expect(name.text()).toBe('Dmin')
    expect(name.find('span').classes()).toContain('text-taupe-600')
    wrapper.unmount()
  })
})
