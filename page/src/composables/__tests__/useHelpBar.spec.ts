import { describe, expect, it } from 'vitest'
import { useHelpBar } from '../useHelpBar'

describe('help bar state', () => {
  it('is one record shared by every caller, set and cleared by any of them', () => {
    const panel = useHelpBar()
    const shell = useHelpBar()
    expect(shell.state).toBe(panel.state)

    panel.set('Show help bar', 'Shows contextual help text below the piano roll.')
    expect(shell.state).toEqual({
      label: 'Show help bar',
      description: 'Shows contextual help text below the piano roll.',
    })

    shell.clear()
    expect(panel.state).toEqual({ label: '', description: '' })
  })
})
