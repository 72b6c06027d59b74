// Note names, intervals and pitch-class sets. Names keep their written form:
// a major third above D# is F##, not G. All arithmetic runs on the line of
// fifths, so spelling falls out of the coordinates.

/** Remainder in 0 .. n-1, also for negative values (JS `%` keeps the sign). */
export function mod(value: number, n: number): number {
  return ((value % n) + n) % n
}

const LETTERS = 'CDEFGAB'
const NATURAL_SEMITONES = [0, 2, 4, 5, 7, 9, 11] as const
// Place of each step (C .. B) on the line of fifths, and the octave offset
// that goes with it so that 7 * fifths + 12 * octaves gives the size.
const STEP_FIFTHS = [0, 2, 4, -1, 1, 3, 5] as const
const STEP_OCTAVES = [0, 1, 2, -1, 0, 1, 2] as const
// Letters in fifths order starting one fifth below C; index (f + 1) mod 7.
const FIFTHS_LETTERS = 'FCGDAEB'
// Step of the place (f + 1) mod 7 on the line of fifths.
const FIFTHS_STEPS = [3, 0, 4, 1, 5, 2, 6] as const

const FLAT_NAMES = ['C', 'Db', 'D', 'Eb', 'E', 'F', 'Gb', 'G', 'Ab', 'A', 'Bb', 'B'] as const

/** The raw pieces at the start of a text read as a note name. */
export interface NoteStart {
  letter: string
  accidentals: string
  octave: string
  rest: string
}

export interface NoteName {
  /** Upper-case letter. */
  letter: string
  /** Accidentals as written back ("x" becomes "##"). */
  accidentals: string
  step: number
  alteration: number
  chroma: number
  fifths: number
  /** Letter and accidentals, without the octave. */
  pitchClass: string
  /** The octave number, or null when none is written. */
  octave: number | null
}

export interface Interval {
  descending: boolean
  number: number
  quality: string
  step: number
  octaves: number
  alteration: number
  semitones: number
  chroma: number
  fifths: number
  octaveCoord: number
}

export interface PitchClassSet {
  chroma: string
  setNum: number
}

function isLetter(ch: string): boolean {
  return ch.length === 1 && 'ABCDEFGabcdefg'.includes(ch)
}

function isDigit(ch: string): boolean {
  return ch >= '0' && ch <= '9'
}

/**
 * Reads the start of a text as letter, one run of a single accidental,
 * an octave part ("-" and/or digits) and whatever is left.
 */
export function readNoteStart(text: string): NoteStart {
  let i = 0
  let letter = ''
  if (i < text.length && isLetter(text[i]!)) {
    letter = text[i]!
    i++
  }
  const accStart = i
  const acc = text[i]
  if (acc === '#' || acc === 'b' || acc === 'x') {
    while (text[i] === acc) i++
  }
  const accidentals = text.slice(accStart, i)
  const octStart = i
  if (text[i] === '-') i++
  while (i < text.length && isDigit(text[i]!)) i++
  return { letter, accidentals, octave: text.slice(octStart, i), rest: text.slice(i) }
}

function alterationOf(accidentals: string): number {
  if (accidentals === '') return 0
  const n = accidentals.length
  if (accidentals[0] === '#') return n
  if (accidentals[0] === 'b') return -n
  return 2 * n
}

/** Accidentals as written back: "x" runs become "##" runs. */
export function writeAccidentals(accidentals: string): string {
  return accidentals[0] === 'x' ? '##'.repeat(accidentals.length) : accidentals
}

const noteCache = new Map<string, NoteName | null>()

/** Parses a note name, or gives null when the text is not one. */
export function parseNoteName(text: string): NoteName | null {
  const cached = noteCache.get(text)
  if (cached !== undefined) return cached
  const note = readNote(text)
  noteCache.set(text, note)
  return note
}

function readNote(text: string): NoteName | null {
  if (typeof text !== 'string') return null
  const start = readNoteStart(text)
  if (start.letter === '' || start.rest !== '') return null
  const letter = start.letter.toUpperCase()
  const step = LETTERS.indexOf(letter)
  const alteration = alterationOf(start.accidentals)
  const accidentals = writeAccidentals(start.accidentals)
  const digits = start.octave.replace('-', '')
  const octave = digits === '' ? null : Number(start.octave)
  return {
    letter,
    accidentals,
    step,
    alteration,
    chroma: mod(NATURAL_SEMITONES[step]! + alteration, 12),
    fifths: STEP_FIFTHS[step]! + 7 * alteration,
    pitchClass: letter + accidentals,
    octave,
  }
}

/** The pitch-class name of a note name ("Db4" gives "Db"); empty when invalid. */
export function notePitchClass(name: string): string {
  return parseNoteName(name)?.pitchClass ?? ''
}

/** The chroma (0 .. 11, C = 0) of a note name, or -1 when invalid. */
export function noteChroma(name: string): number {
  return parseNoteName(name)?.chroma ?? -1
}

const INTERVAL_PATTERN = /^(-?)(\d+)(P|M|m|A{1,4}|d{1,4})$/

const intervalCache = new Map<string, Interval | null>()

/** Parses an interval text such as "3M", "-7m" or "11A"; null when invalid. */
export function parseInterval(text: string): Interval | null {
  const cached = intervalCache.get(text)
  if (cached !== undefined) return cached
  const interval = readInterval(text)
  intervalCache.set(text, interval)
  return interval
}

function readInterval(text: string): Interval | null {
  if (typeof text !== 'string') return null
  const match = INTERVAL_PATTERN.exec(text)
  if (!match) return null
  const descending = match[1] === '-'
  const number = Number(match[2])
  const quality = match[3]!
  if (!Number.isSafeInteger(number) || number < 1) return null
  const step = (number - 1) % 7
  const octaves = Math.floor((number - 1) / 7)
  const perfectKind = step === 0 || step === 3 || step === 4
  let alteration: number
  if (quality === 'P') {
    if (!perfectKind) return null
    alteration = 0
  } else if (quality === 'M' || quality === 'm') {
    if (perfectKind) return null
    alteration = quality === 'M' ? 0 : -1
  } else if (quality[0] === 'A') {
    alteration = quality.length
  } else {
    alteration = perfectKind ? -quality.length : -(quality.length + 1)
  }
  const sign = descending ? -1 : 1
  const size = NATURAL_SEMITONES[step]! + alteration
  return {
    descending,
    number,
    quality,
    step,
    octaves,
    alteration,
    semitones: sign * (size + 12 * octaves),
    chroma: mod(size, 12),
    fifths: sign * (STEP_FIFTHS[step]! + 7 * alteration),
    octaveCoord: sign * (octaves - STEP_OCTAVES[step]! - 4 * alteration),
  }
}

/** Writes a position on the line of fifths back as a pitch-class name. */
export function fifthsToPitchClass(fifths: number): string {
  const letter = FIFTHS_LETTERS[mod(fifths + 1, 7)]!
  const alteration = Math.floor((fifths + 1) / 7)
  return letter + (alteration > 0 ? '#'.repeat(alteration) : 'b'.repeat(-alteration))
}

/** Writes fifths and octave coordinates back as an interval text. */
export function intervalFromCoords(fifths: number, octaveCoord: number): string {
  let f = fifths
  let o = octaveCoord
  let sign = ''
  if (7 * f + 12 * o < 0) {
    f = -f
    o = -o
    sign = '-'
  }
  const step = FIFTHS_STEPS[mod(f + 1, 7)]!
  const alteration = Math.floor((f + 1) / 7)
  const octaves = o + 4 * alteration + STEP_OCTAVES[step]!
  let number = step + 1 + 7 * octaves
  if (number === 0) number = step + 1
  const perfectKind = step === 0 || step === 3 || step === 4
  let quality: string
  if (alteration === 0) quality = perfectKind ? 'P' : 'M'
  else if (alteration === -1 && !perfectKind) quality = 'm'
  else if (alteration > 0) quality = 'A'.repeat(alteration)
  else quality = 'd'.repeat(perfectKind ? -alteration : -alteration - 1)
  return sign + number + quality
}

const transposeCache = new Map<string, string>()

/**
 * The pitch-class name an interval above (or below, when descending) a
 * note; the empty text when either argument is invalid.
 */
export function transposeNote(note: string, interval: string): string {
  const key = note + '\u0000' + interval
  const cached = transposeCache.get(key)
  if (cached !== undefined) return cached
  const n = parseNoteName(note)
  const i = parseInterval(interval)
  const result = n && i ? fifthsToPitchClass(n.fifths + i.fifths) : ''
  transposeCache.set(key, result)
  return result
}

/** The interval rising from pitch class p to q by 0 to 11 semitones. */
export function intervalBetween(from: string, to: string): string {
  const p = parseNoteName(from)
  const q = parseNoteName(to)
  if (!p || !q) return ''
  const d = q.fifths - p.fifths
  return intervalFromCoords(d, -Math.floor((7 * d) / 12))
}

/** The same interval one octave lower ("2M" gives "-7m"). */
export function lowerByOctave(interval: string): string {
  const i = parseInterval(interval)
  if (!i) return ''
  return intervalFromCoords(i.fifths, i.octaveCoord - 1)
}

/** The interval with its number raised by an octave ("3M" gives "10M"). */
export function raiseByOctave(interval: string): string {
  const i = parseInterval(interval)
  if (!i) return ''
  return (i.descending ? '-' : '') + (i.number + 7) + i.quality
}

/** Set number of a chroma mask: C is the highest of twelve bits (2048). */
export function chromaBit(chroma: number): number {
  return 1 << (11 - chroma)
}

export function setNumToChroma(setNum: number): string {
  return setNum.toString(2).padStart(12, '0')
}

const setCache = new Map<string, PitchClassSet>()

/** The pitch-class set of a chroma text, shared per text. */
export function pitchClassSetFromChroma(chroma: string): PitchClassSet {
  let set = setCache.get(chroma)
  if (!set) {
    set = Object.freeze({ chroma, setNum: parseInt(chroma, 2) || 0 })
    setCache.set(chroma, set)
  }
  return set
}

/** Set number of a list of note names; invalid entries are skipped. */
export function setNumOf(names: readonly string[]): number {
  let bits = 0
  for (const name of names) {
    const note = parseNoteName(name)
    if (note) bits |= chromaBit(note.chroma)
  }
  return bits
}

/** The pitch-class set of a list of note names. */
export function pitchClassSetOf(names: readonly string[]): PitchClassSet {
  return pitchClassSetFromChroma(setNumToChroma(setNumOf(names)))
}

/** Set number of a list of intervals: the chord on C. */
export function intervalsSetNum(intervals: readonly string[]): number {
  let bits = 0
  for (const text of intervals) {
    const interval = parseInterval(text)
    if (interval) bits |= chromaBit(interval.chroma)
  }
  return bits
}

/** True when the two set numbers differ, the superset is not empty and holds every class of the candidate. */
export function isProperSubsetNum(superset: number, candidate: number): boolean {
  return superset !== 0 && candidate !== superset && (candidate & superset) === candidate
}

/**
 * True when the superset is not empty, every pitch class of the candidate
 * is in it and the two sets differ. Classes compare by chroma ("Fb" is "E").
 */
export function isProperSubset(superset: readonly string[], candidate: readonly string[]): boolean {
  return isProperSubsetNum(setNumOf(superset), setNumOf(candidate))
}

/** MIDI note number to its name with flats and octave: 60 gives "C4". */
export function midiToNoteName(midi: number): string {
  if (!Number.isSafeInteger(midi)) return ''
  return FLAT_NAMES[mod(midi, 12)]! + (Math.floor(midi / 12) - 1)
}
