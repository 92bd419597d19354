// Runs a list of implode and explode jobs through the npm package node-pkware, so that the
// interoperability tests start node only once.
//
// usage: node node_pkware_batch.mjs PACKAGE_DIR JOB_FILE
// Each line of JOB_FILE is tab-separated:
//   implode <binary|ascii> <1024|2048|4096> <input> <output>
//   explode <input> <output>
// A job that fails writes no output and reports on stderr; the others still run.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [packageDir, jobFile] = process.argv.slice(2);
const pkware = await import(pathToFileURL(path.join(packageDir, 'dist', 'simple', 'index.js')).href);
const dictionaryNames = { 1024: 'small', 2048: 'medium', 4096: 'large' };

function arrayBufferOf(file) {
  const data = fs.readFileSync(file);
  return data.buffer.slice(data.byteOffset, data.byteOffset + data.length);
}

let failures = 0;
for (const line of fs.readFileSync(jobFile, 'utf8').split('\n')) {
  if (line.trim() === '') continue;
  const fields = line.split('\t');
  try {
    let input, output, result;
    if (fields[0] === 'implode') {
      const [, coding, dictSize] = fields;
      [input, output] = fields.slice(3);
      result = pkware.implode(arrayBufferOf(input), coding, dictionaryNames[dictSize]);
    } else if (fields[0] === 'explode') {
      [input, output] = fields.slice(1);
      result = pkware.explode(arrayBufferOf(input));
    } else {
      throw new Error(`unknown job ${fields[0]}`);
    }
    fs.writeFileSync(output, Buffer.from(result));
  } catch (error) {
    failures++;
    console.error(`${line}: ${error.message}`);
  }
}
process.exit(failures === 0 ? 0 : 1);
