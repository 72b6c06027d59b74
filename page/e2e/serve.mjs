// Serves the built page (dist/) the way the plug-in does: every file at the
// root, "/" meaning index.html, and the plug-in's MIME table, so the browser
// tests see the same answers as the web view.
//
//   node e2e/serve.mjs [port]     (default 4173, on 127.0.0.1)

import { existsSync, readFileSync } from 'node:fs'
import { createServer } from 'node:http'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

export const DIST_DIR = resolve(fileURLToPath(new URL('../dist/', import.meta.url)))

// First suffix that matches wins, compared without regard to case.
const MIME_TYPES = [
  ['.html', 'text/html'],
  ['.css', 'text/css'],
  ['.js', 'application/javascript'],
  ['.json', 'application/json'],
  ['.svg', 'image/svg+xml'],
  ['.png', 'image/png'],
  ['.jpg', 'image/jpeg'],
  ['.jpeg', 'image/jpeg'],
  ['.gif', 'image/gif'],
  ['.woff', 'font/woff'],
  ['.woff2', 'font/woff2'],
  ['.ttf', 'font/ttf'],
]

export function mimeTypeFor(name) {
  const lower = name.toLowerCase()
  for (const [suffix, type] of MIME_TYPES) if (lower.endsWith(suffix)) return type
  return 'application/octet-stream'
}

// The file name is what follows the first "/" of the path; only files at the
// root of dist/ exist, so any other slash, or a dot-dot, finds nothing.
function fileNameFor(url) {
  const path = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname)
  if (path === '/') return 'index.html'
  const name = path.slice(1)
  if (name === '' || name.includes('/') || name.includes('\\') || name === '.' || name === '..') return null
  return name
}

/** Starts the server; resolves with its address once it listens. */
export function startServer({ root = DIST_DIR, port = 0 } = {}) {
  if (!existsSync(join(root, 'index.html'))) {
    return Promise.reject(new Error(`${root} holds no built page: run "npm run build" first`))
  }
  const server = createServer((request, response) => {
    let name = null
    try {
      name = fileNameFor(request.url ?? '/')
    } catch {
      // a malformed escape finds nothing, like any unknown name
    }
    let body = null
    if (name !== null) {
      try {
        body = readFileSync(join(root, name))
      } catch {
        body = null
      }
    }
    if (body === null) {
      response.writeHead(404, { 'Content-Type': 'text/plain' })
      response.end('not found')
      return
    }
    response.writeHead(200, { 'Content-Type': mimeTypeFor(name), 'Cache-Control': 'no-store' })
    response.end(body)
  })
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject)
    server.listen(port, '127.0.0.1', () => {
      const { port: actual } = server.address()
      resolvePromise({ url: `http://127.0.0.1:${actual}/`, close: () => new Promise((done) => server.close(done)) })
    })
  })
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const port = Number(process.argv[2] ?? 4173)
  startServer({ port }).then(
    ({ url }) => console.log(`serving ${DIST_DIR} at ${url}`),
    (error) => {
      console.error(error.message)
      process.exit(1)
    },
  )
}
