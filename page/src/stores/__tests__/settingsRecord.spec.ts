import { describe, expect, it } from 'vitest'
import { SETTINGS_DEFAULTS, toSettingsRecord } from '../settingsRecord'

describe('converting a loaded record', () => {
  it.each<[string, unknown, unknown]>([
    ['showHelpBar', true, true],
    ['showHelpBar', 1, true],
    ['showHelpBar', '1', true],
    ['showHelpBar', 'true', true],
    ['showHelpBar', '0', false],
    ['showHelpBar', 0, false],
    ['showHelpBar', 'false', false],
    ['showHelpBar', null, false],
    ['showHelpBar', 'yes', false],
    ['showHelpBar', 2, false],
    ['showInversions', '0', false],
    ['showInversions', false, false],
    ['showInversions', null, true],
    ['showInversions', '', true],
    ['showInversions', {}, true],
    ['maxAlternatives', 4, 4],
    ['maxAlternatives', 0, 0],
    ['maxAlternatives', '10', 10],
    ['maxAlternatives', '0', 0],
    ['maxAlternatives', 3.7, 3],
    ['maxAlternatives', -2, 0],
    ['maxAlternatives', null, 10],
    ['maxAlternatives', '-1', 10],
    ['maxAlternatives', '4.5', 10],
    ['maxAlternatives', ' 4', 10],
    ['maxAlternatives', 'many', 10],
    ['maxAlternatives', Infinity, 10],
    ['maxAlternatives', NaN, 10],
    ['maxAlternatives', true, 10],
    ['enharmonic', 'flats', 'flats'],
    ['enharmonic', 'sharps', 'sharps'],
    ['enharmonic', 'Flats', 'sharps'],
    ['enharmonic', null, 'sharps'],
    ['keyLabels', 'none', 'none'],
    ['keyLabels', 'all', 'all'],
    ['keyLabels', 'ALL', 'octaves'],
    ['keyLabels', 1, 'octaves'],
  ])('%s given %j becomes %j', (key, given, expected) => {
    const record = toSettingsRecord({ [key]: given })
    expect(record).toEqual({ ...SETTINGS_DEFAULTS, [key]: expected })
  })

  it.each<[string, unknown]>([
    ['a number', 42],
    ['a text', 'flats'],
    ['a list', [true, 'flats']],
    ['null', null],
    ['nothing', undefined],
    ['a stored "__proto__" key', JSON.parse('{"__proto__":{"showHelpBar":true,"enharmonic":"flats"}}')],
    ['inherited keys only', Object.create({ showHelpBar: true })],
  ])('gives the defaults for %s', (_case, given) => {
    expect(toSettingsRecord(given)).toEqual(SETTINGS_DEFAULTS)
  })

  it('takes a restored project record, all texts, to typed values in record order', () => {
    const record = toSettingsRecord({
      showHelpBar: '1',
      enharmonic: 'flats',
      maxAlternatives: '4',
      keyLabels: 'all',
      showInversions: '0',
      extra: 'ignored',
    })
    expect(JSON.stringify(record)).toBe(
      '{"enharmonic":"flats","showInversions":false,"keyLabels":"all","maxAlternatives":4,"showHelpBar":true}',
    )
  })
})
