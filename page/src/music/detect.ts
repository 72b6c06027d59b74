// Recognition of every chord type whose pitch-class set equals a list of
// pitch classes, on every root the list holds.

import { orderedChordTypes } from './chordTypes'
import { chromaBit, parseNoteName } from './pitch'

/** The set number rotated so that class r comes first (chroma text turned left by r). */
export function rotateSetNum(setNum: number, r: number): number {
  if (r === 0) return setNum
  return ((setNum << r) | (setNum >>> (12 - r))) & 0xfff
}

/**
 * The chord names whose pitch-class set equals the list's, the bass (first
 * entry) first: root-position readings in dictionary set order, then slash
 * readings by root class from C upward.
 */
export function detectChords(names: readonly string[]): string[] {
  const rootNames: string[] = []
  let bassName = ''
  let bassChroma = -1
  let setNum = 0
  for (const name of names) {
    const note = parseNoteName(name)
    if (!note) continue
    if (bassChroma < 0) {
      bassChroma = note.chroma
      bassName = note.pitchClass
    }
    rootNames[note.chroma] ??= note.pitchClass
    setNum |= chromaBit(note.chroma)
  }
  if (bassChroma < 0) return []

  const rootPosition: string[] = []
  const slashed: string[] = []
  const types = orderedChordTypes()
  for (let r = 0; r < 12; r++) {
    const rotated = rotateSetNum(setNum, r)
    for (const type of types) {
      if (type.setNum !== rotated) continue
      const reading = rootNames[r]! + type.aliases[0]!
      if (r === bassChroma) rootPosition.push(reading)
      else slashed.push(reading + '/' + bassName)
    }
  }
  return rootPosition.concat(slashed)
}
