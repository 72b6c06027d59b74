import './assets/main.css'

import { createApp } from 'vue'
import { createPinia } from 'pinia'

import App from './App.vue'
import { followHeldNotes, isJucePresent } from './bridge'
import { useNotesStore } from './stores/useNotesStore'
import { useSettingsStore } from './stores/useSettingsStore'

// The page is laid out for the editor's default size and scaled to fit.
const DESIGN_WIDTH = 1280
const DESIGN_HEIGHT = 852

/** Scales the page to the web view inside the plug-in; a browser shows it at 1. */
function fitToWindow() {
  const app = document.querySelector<HTMLElement>('#app')
  if (!app) return
  const zoom = isJucePresent()
    ? Math.min(window.innerWidth / DESIGN_WIDTH, window.innerHeight / DESIGN_HEIGHT)
    : 1
  app.style.setProperty('zoom', String(zoom))
}

// A face loads only once text first uses it, and the chord's quality is the
// only text in Quicksand 600. Ask for all six faces at once, so that none is
// still being unpacked when its first text is drawn.
const FACES = ['400 1em Inter', '600 1em Inter', '700 1em Inter', '400 1em Quicksand', '600 1em Quicksand', '700 1em Quicksand']
for (const face of FACES) document.fonts?.load(face).catch(() => {})

const app = createApp(App)
app.use(createPinia())
app.mount('#app')

void useSettingsStore().init()

fitToWindow()
window.addEventListener('resize', fitToWindow)

// The same store instance App uses, from the Pinia installed above.
followHeldNotes(useNotesStore().setActiveNotes)
