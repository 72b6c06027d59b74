// Reading a chord symbol ("Cmaj7/E", "D#M", "dim") into its tonic, type,
// intervals and notes.

import { lookupChordType, type ChordType } from './chordTypes'
import {
  intervalBetween,
  lowerByOctave,
  notePitchClass,
  raiseByOctave,
  readNoteStart,
  transposeNote,
  writeAccidentals,
} from './pitch'

export interface ParsedChord {
  empty: boolean
  tonic: string
  symbol: string
  aliases: string[]
  intervals: string[]
  notes: string[]
}

function emptyChord(): ParsedChord {
  return { empty: true, tonic: '', symbol: '', aliases: [], intervals: [], notes: [] }
}

interface SplitSymbol {
  tonic: string
  typeText: string
  bass: string
}

/** Cuts a symbol into tonic, type text and bass. */
export function splitChordSymbol(text: string): SplitSymbol {
  const start = readNoteStart(text)
  let tonic = ''
  let typePart: string
  if (start.letter === '') {
    typePart = text
  } else if ((start.letter === 'A' || start.letter === 'a') && start.rest === 'ug') {
    typePart = 'aug'
  } else {
    tonic = start.letter.toUpperCase() + writeAccidentals(start.accidentals)
    typePart = start.octave + start.rest
  }

  const slash = typePart.indexOf('/')
  if (slash < 0) return { tonic, typeText: typePart, bass: '' }
  const next = typePart.indexOf('/', slash + 1)
  const piece = typePart.slice(slash + 1, next < 0 ? undefined : next)
  const bassStart = readNoteStart(piece)
  if (bassStart.letter !== '' && bassStart.octave === '' && bassStart.rest === '') {
    const bass = bassStart.letter.toUpperCase() + writeAccidentals(bassStart.accidentals)
    return { tonic, typeText: typePart.slice(0, slash), bass }
  }
  return { tonic, typeText: typePart, bass: '' }
}

function symbolOf(tonic: string, typeText: string, type: ChordType, bass: string): string {
  const written = type.aliases.includes(typeText) ? typeText : type.aliases[0]!
  const slash = bass !== '' && notePitchClass(bass) !== notePitchClass(tonic) ? '/' + bass : ''
  return tonic + written + slash
}

/** Reads a chord symbol; the empty chord when its type is not found. */
export function chordFromSymbol(text: string): ParsedChord {
  if (typeof text !== 'string' || text === '') return emptyChord()
  const { tonic, typeText, bass } = splitChordSymbol(text)
  const type = lookupChordType(typeText)

  if (type.empty) {
    // The whole text may still be a type on its own ("dim" reads as D + "im").
    const whole = lookupChordType(text)
    if (whole.empty) return emptyChord()
    return {
      empty: false,
      tonic: '',
      symbol: symbolOf('', text, whole, ''),
      aliases: [...whole.aliases],
      intervals: [...whole.intervals],
      notes: [],
    }
  }

  let intervals = [...type.intervals]
  if (tonic !== '' && bass !== '') {
    const toBass = intervalBetween(tonic, bass)
    const k = intervals.indexOf(toBass)
    if (k >= 0) {
      intervals = intervals.slice(k).concat(intervals.slice(0, k).map(raiseByOctave))
    } else {
      intervals.unshift(lowerByOctave(toBass))
    }
  }
  const notes = tonic === '' ? [] : intervals.map((interval) => transposeNote(tonic, interval))

  return {
    empty: false,
    tonic: notePitchClass(tonic),
    symbol: symbolOf(tonic, typeText, type, bass),
    aliases: [...type.aliases],
    intervals,
    notes,
  }
}
