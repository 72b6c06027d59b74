import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import CopyButton from '../CopyButton.vue'

const writeText = vi.fn<(text: string) => Promise<void>>()

function setClipboard(clipboard: unknown) {
  Object.defineProperty(navigator, 'clipboard', { value: clipboard, configurable: true })
}

const showsCheckMark = (wrapper: ReturnType<typeof mount>) =>
  wrapper.find('svg path[d="M5 12l5 5l10 -10"]').exists()

beforeEach(() => {
  // Only the feedback timers are faked; a real macrotask lets Node report
  // a rejection nobody handled.
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
  writeText.mockReset().mockResolvedValue(undefined)
  setClipboard({ writeText })
})

afterEach(() => {
  vi.useRealTimers()
  setClipboard(undefined)
})

describe('copy button', () => {
  it('shows the copy icon at the given size, dimmed when ghost', () => {
    const live = mount(CopyButton, { props: { text: 'Cmaj7' } })
    const img = live.get('img')
    expect(live.get('button').attributes('title')).toBe('Copy')
    expect(img.attributes()).toMatchObject({ alt: 'Copy', class: 'invert', width: '32', height: '32' })

    const ghost = mount(CopyButton, { props: { text: 'Cmaj7', ghost: true, size: 20 } })
    expect(ghost.get('img').attributes()).toMatchObject({ class: 'invert opacity-50', width: '20', height: '20' })
  })

  it('keeps the icon size it was created with', async () => {
    const wrapper = mount(CopyButton, { props: { text: 'C', size: 20 } })
    await wrapper.setProps({ size: 48 })
    expect(wrapper.get('img').attributes('width')).toBe('20')
  })

  it('writes the current text and shows the check mark at the same size', async () => {
    const wrapper = mount(CopyButton, { props: { text: 'C', size: 20 } })
    await wrapper.setProps({ text: 'Dmin7/A' })
    await wrapper.get('button').trigger('click')

    expect(writeText).toHaveBeenCalledWith('Dmin7/A')
    expect(showsCheckMark(wrapper)).toBe(true)
    expect(wrapper.find('img').exists()).toBe(false)
    expect(wrapper.get('svg').attributes()).toMatchObject({ class: 'text-green-400', width: '20', height: '20' })
    expect(wrapper.get('button').classes()).toContain('!opacity-100')
  })

  it('ends the feedback 1200 ms after the latest click', async () => {
    const wrapper = mount(CopyButton, { props: { text: 'C' } })
    await wrapper.get('button').trigger('click')
    vi.advanceTimersByTime(1000)
    await wrapper.get('button').trigger('click')

    vi.advanceTimersByTime(1199)
    await wrapper.vm.$nextTick()
    expect(showsCheckMark(wrapper)).toBe(true)

    vi.advanceTimersByTime(1)
    await wrapper.vm.$nextTick()
    expect(showsCheckMark(wrapper)).toBe(false)
    expect(wrapper.get('button').classes()).not.toContain('!opacity-100')
  })

  // Plain functions, not mocks: a mock watches its own promise and so would
  // hide a rejection that the button leaves unhandled.
  it.each([
    ['rejects the write', () => setClipboard({ writeText: () => Promise.reject(new DOMException('denied')) })],
    [
      'throws on the call',
      () =>
        setClipboard({
          writeText: () => {
            throw new DOMException('denied')
          },
        }),
    ],
  ])('swallows a clipboard that %s; the feedback runs as usual', async (_case, refuse) => {
    refuse()
    const unhandled = vi.fn()
    process.on('unhandledRejection', unhandled)
    const wrapper = mount(CopyButton, { props: { text: 'C' } })
    await wrapper.get('button').trigger('click')
    await new Promise((resolve) => setImmediate(resolve))
    process.off('unhandledRejection', unhandled)
    expect(unhandled).not.toHaveBeenCalled()
    expect(showsCheckMark(wrapper)).toBe(true)

    vi.advanceTimersByTime(1200)
    await wrapper.vm.$nextTick()
    expect(showsCheckMark(wrapper)).toBe(false)
  })

  it('does nothing where the page has no clipboard', async () => {
    setClipboard(undefined)
    const wrapper = mount(CopyButton, { props: { text: 'C' } })
    await wrapper.get('button').trigger('click')
    expect(showsCheckMark(wrapper)).toBe(false)
    expect(wrapper.find('img').exists()).toBe(true)
  })
})
