// Start-up to the main page (bench_startup) against a plain engine page loading the same build's
// web client from a local server (bare_page --quit-on-load), in alternating pairs; prints each
// side's median and their ratio. Run by hand: make bench-startup.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { join, resolve } from 'node:path';
import { serveStatic } from '../tools/stand-service/src/static.js';

const build = process.argv[2] ?? 'build-bench';
const pairs = Number(process.env.PAIRS ?? 7);
const webRoot = resolve(build, 'web');

// The build's web output as the stand-in serves it; unknown paths get the boot document.
const server = createServer(async (req, res) => {
  if (!(await serveStatic(webRoot, new URL(req.url, 'http://x').pathname, res))) res.writeHead(404).end();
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
