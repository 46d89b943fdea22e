// Start-up to the main page (bench_startup) against a plain engine page loading the same build's
// web client from a local server (bare_page --quit-on-load), in alternating pairs; prints each
// side's median and their ratio. Run by hand: make bench-startup.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const build = process.argv[2] ?? 'build-bench';
const pairs = Number(process.env.PAIRS ?? 7);
const webRoot = join(build, 'web');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml',
  '.json': 'application/json', '.woff2': 'font/woff2', '.png': 'image/png', '.wasm': 'application/wasm' };

// Serves the build's web output; unknown paths get index.html, as the program's router expects.
const server = createServer(async (req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
  for (const file of [join(webRoot, path), join(webRoot, 'index.html')]) {
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
      return res.end(body);
    } catch {}
  }
  res.writeHead(404).end();
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const address = `http://127.0.0.1:${server.address().port}/`;

function run(command, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    child.on('error', reject);
    child.on('close', (code) => (code === 0 ? resolve(out) : reject(new Error(`${command} ended with ${code}`))));
  });
}

async function bareMs() {
  const out = await run(join(build, 'bench', 'bare_page'), [address, '--quit-on-load']);
  const match = /loaded (\d+) ok/.exec(out);
  if (!match) throw new Error(`bare page: ${out}`);
  return Number(match[1]);
}

async function programMs() {
  const out = await run(join(build, 'bench/bench_startup'), ['--benchmark_format=json']);
  const [result] = JSON.parse(out).benchmarks;
  if (!result || result.error_occurred) throw new Error(`bench_startup: ${result?.error_message ?? out}`);
  return result.real_time;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const program = [];
const bare = [];
for (let i = 0; i < pairs; i += 1) {
  program.push(await programMs());
  bare.push(await bareMs());
}
server.close();
const [p, b] = [median(program), median(bare)];
console.log(`start-up to the main page: ${p.toFixed(0)} ms; bare page: ${b.toFixed(0)} ms; ratio ${(p / b).toFixed(2)}`);
console.log(`program ${program.map((v) => v.toFixed(0)).join(' ')}; bare ${bare.join(' ')}`);
