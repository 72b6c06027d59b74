import { computed, onScopeDispose, ref, shallowRef, watch, type ComputedRef, type Ref } from 'vue'
import { keepIfSame } from './sameList'

/** The analysis values the chord display shows, held after the keys are released. */
export interface HeldChord {
  rootNote: string
  chordQuality: string
  bassNote: string
  isInversion: boolean
  lowestNote: string
  individualNotes: string[]
  octaveRange: string
  inversionLabel: string
  noteCount: number
}

export type HoldSource = { readonly [K in keyof HeldChord]: Readonly<Ref<HeldChord[K]>> }

export type EffectiveChord = { readonly [K in keyof HeldChord]: ComputedRef<HeldChord[K]> }

export interface ChordHold {
  effective: EffectiveChord
  isGhost: ComputedRef<boolean>
}

/** Only a chord of this many notes or more is kept after release. */
const HOLD_MIN_NOTES = 3
/** Delay before the kept chord comes back, so quick re-voicings do not flash it. */
const HOLD_DELAY_MS = 100

/** The values whose change means the held notes changed. */
const TRACKED: readonly (keyof HeldChord)[] = [
  'rootNote',
  'chordQuality',
  'bassNote',
  'isInversion',
  'lowestNote',
  'individualNotes',
  'octaveRange',
  'inversionLabel',
  'noteCount',
]

function emptyChord(): HeldChord {
  return {
    rootNote: '',
    chordQuality: '',
    bassNote: '',
    isInversion: false,
    lowestNote: '',
    individualNotes: [],
    octaveRange: '',
    inversionLabel: '',
    noteCount: 0,
  }
}

/**
 * Keeps the last chord of three or more notes on screen, dimmed, from 100 ms
 * after all keys are released until a key is pressed again.
 */
export function useChordHold(live: HoldSource): ChordHold {
  const snapshot = shallowRef<HeldChord>(emptyChord())
  const ghost = ref(false)
  let timer: ReturnType<typeof setTimeout> | undefined

  function cancelTimer() {
    if (timer !== undefined) {
      clearTimeout(timer)
      timer = undefined
    }
  }

  function capture(): HeldChord {
    return {
      rootNote: live.rootNote.value,
      chordQuality: live.chordQuality.value,
      bassNote: live.bassNote.value,
      isInversion: live.isInversion.value,
      lowestNote: live.lowestNote.value,
      individualNotes: [...live.individualNotes.value],
      octaveRange: live.octaveRange.value,
      inversionLabel: live.inversionLabel.value,
      noteCount: live.noteCount.value,
    }
  }

  // Any change of what is held runs the watch: a host playing block chords
  // swaps one chord for another of the same size in one block, and the chord
  // kept after release must be the last one played. The plug-in resends the
  // same notes every 33 ms; values equal item by item keep the previous list,
  // so a resent list runs nothing.
  const held = computed((previous?: readonly unknown[]) =>
    keepIfSame(previous, TRACKED.map((key) => live[key].value)),
  )
  watch(held, () => {
    const count = live.noteCount.value
    cancelTimer()
    if (count > 0) {
      ghost.value = false
      if (count >= HOLD_MIN_NOTES) snapshot.value = capture()
    } else if (snapshot.value.noteCount >= HOLD_MIN_NOTES) {
      timer = setTimeout(() => {
        timer = undefined
        ghost.value = true
      }, HOLD_DELAY_MS)
    }
  })
  onScopeDispose(cancelTimer)

  const isGhost = computed(() => ghost.value && snapshot.value.noteCount >= HOLD_MIN_NOTES)

  function pick<K extends keyof HeldChord>(key: K): ComputedRef<HeldChord[K]> {
    return computed(() => (isGhost.value ? snapshot.value[key] : live[key].value))
  }

  const effective: EffectiveChord = {
    rootNote: pick('rootNote'),
    chordQuality: pick('chordQuality'),
    bassNote: pick('bassNote'),
    isInversion: pick('isInversion'),
    lowestNote: pick('lowestNote'),
    individualNotes: pick('individualNotes'),
    octaveRange: pick('octaveRange'),
    inversionLabel: pick('inversionLabel'),
    noteCount: pick('noteCount'),
  }

  return { effective, isGhost }
}
