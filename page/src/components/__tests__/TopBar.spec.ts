import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import TopBar from '../TopBar.vue'

// jsdom has the dialog element but not its modal behaviour: watch the calls.
const showModal = vi.fn()
const close = vi.fn()

beforeEach(() => {
  HTMLDialogElement.prototype.showModal = showModal
  HTMLDialogElement.prototype.close = close
})

afterEach(() => {
  vi.clearAllMocks()
})

describe('TopBar and its info dialog', () => {
  it('opens the dialog from the logo', async () => {
    const wrapper = mount(TopBar)
    await wrapper.find('header > div').trigger('click')
    expect(showModal).toHaveBeenCalledTimes(1)
  })

  it('closes only on a click on the dialog element itself', async () => {
    const wrapper = mount(TopBar)
    const dialog = wrapper.find('dialog')
    for (const inside of ['[autofocus]', 'p', 'img', 'a']) {
      await dialog.find(inside).trigger('click')
    }
    expect(close).not.toHaveBeenCalled()
    await dialog.trigger('click')
    expect(close).toHaveBeenCalledTimes(1)
  })

  it('names the version and links to the maker in a new window, without an opener', () => {
    const wrapper = mount(TopBar)
    const dialog = wrapper.find('dialog')
    expect(dialog.text()).toContain('Version 1.0.0')
    expect(dialog.find('p.text-sm').text()).toBe('Learn more at Marrowtide')
    expect(dialog.find('a').attributes()).toMatchObject({
      href: 'https://example.com/',
      target: '_blank',
      rel: 'noopener noreferrer',
    })
  })

  it('draws the product name in two colours, with the spark as a data picture', () => {
    const logo = mount(TopBar).find('header > div')
    expect(logo.text()).toBe('Quillarent')
    expect(logo.find('.text-white').text()).toBe('Quill')
    expect(logo.find('.text-amber-400').text()).toBe('arent')
    expect(logo.find('img').attributes('src')).toMatch(/^data:image\/svg\+xml,/)
    expect(logo.find('img').attributes('alt')).toBe('')
  })
})
