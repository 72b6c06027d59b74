import { fileURLToPath, URL } from 'node:url'

import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import tailwindcss from '@tailwindcss/vite'

import { typefaces } from './plugins/typefaces'

// The plug-in serves dist/ from a flat zip through a resource provider, so
// every file sits at the root and every reference is relative.
export default defineConfig({
  base: './',
  plugins: [typefaces(), vue(), tailwindcss()],
  resolve: {
    alias: {
      '@': fileURLToPath(new URL('./src', import.meta.url)),
    },
  },
  build: {
    assetsDir: '',
    // The typefaces go into the stylesheet as data: every file is one more
    // answer the plug-in must give on its message thread before text shows.
    assetsInlineLimit: (file) => (file.endsWith('.woff2') ? true : undefined),
    rollupOptions: {
      output: {
        entryFileNames: '[name]-[hash].js',
        chunkFileNames: '[name]-[hash].js',
        assetFileNames: '[name]-[hash][extname]',
      },
    },
  },
})
