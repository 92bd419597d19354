// Times node-pkware's implode or explode in process (node's start-up is not counted), through
// its stream interface, which is the fast one; its whole-buffer calls take time that grows with
// the square of the size.
//
// usage: node node_pkware_time.mjs PACKAGE_DIR implode|explode binary|ascii 1024|2048|4096 IN OUT RUNS
// Prints "SECONDS OUTPUT_BYTES" for the fastest of RUNS runs and writes the output of the last.
import fs from 'node:fs';
import path from 'node:path';
import { Readable } from 'node:stream';
import { pathToFileURL } from 'node:url';

const [packageDir, mode, coding, dictSize, input, output, runs] = process.argv.slice(2);
const pkware = await import(pathToFileURL(path.join(packageDir, 'dist', 'index.js')).href);

const data = fs.readFileSync(input);
const chunks = [];
for (let at = 0; at < data.length; at += 65536) chunks.push(data.subarray(at, at + 65536));

function handler() {
  if (mode === 'explode') return pkware.explode();
  const type = coding === 'ascii' ? pkware.Compression.Ascii : pkware.Compression.Binary;
  const dict = { 1024: pkware.DictionarySize.Small, 2048: pkware.DictionarySize.Medium,
                 4096: pkware.DictionarySize.Large }[dictSize];
  return pkware.implode(type, dict);
}

function runOnce() {
  return new Promise((resolve, reject) => {
    const parts = [];
    Readable.from(chunks)
      .pipe(pkware.stream.through(handler()))
      .on('data', (part) => parts.push(part))
      .on('end', () => resolve(Buffer.concat(parts)))
      .on('error', reject);
  });
}

let best = Infinity;
let result;
for (let i = 0; i < Number(runs); i++) {
  const start = performance.now();
  result = await runOnce();
  best = Math.min(best, (performance.now() - start) / 1000);
}
fs.writeFileSync(output, result);
console.log(`${best.toFixed(4)} ${result.length}`);
