export declare const DIST_DIR: string
export declare function mimeTypeFor(name: string): string
export declare function startServer(options?: {
  root?: string
  port?: number
}): Promise<{ url: string; close: () => Promise<void> }>
