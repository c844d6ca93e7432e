// The Content-Type under which a static host serves each of the page's
// files, as the page's test and its benchmark serve them.
import { extname } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

export function contentType(file) {
  return TYPES[extname(file)] ?? 'application/octet-stream';
}
