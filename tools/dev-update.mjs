// Makes the development update `make run` offers: a copy of the program just built with its version
// raised by one patch step (the marked slot in the program file), packed as the install tree and
// signed with a minisign key made for this run. Writes into the folder: tree/, package.tar,
// key.pub; prints {version, file, signature} for the stand-in.
import { spawnSync } from 'node:child_process';
import { generateKeyPairSync, randomBytes, sign } from 'node:crypto';
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [program, folder] = process.argv.slice(2);
if (!program || !folder) {
  console.error('использование: dev-update.mjs <программа> <папка>');
  process.exit(2);
}

const MARK = Buffer.from('quorin-version-slot:');
const SLOT_BYTES = 48;
const bytes = readFileSync(program);
const at = bytes.indexOf(MARK);
if (at < 0 || bytes.indexOf(MARK, at + 1) >= 0) {
  console.error(`${program}: метка версии не найдена или не одна`);
  process.exit(1);
}
const slot = bytes.subarray(at + MARK.length, at + SLOT_BYTES);
const current = slot.subarray(0, slot.indexOf(0)).toString('latin1');
const parts = /^(\d+)\.(\d+)\.(\d+)$/.exec(current);
if (!parts) {
  console.error(`${program}: версия «${current}» не читается`);
  process.exit(1);
}
const version = `${parts[1]}.${parts[2]}.${Number(parts[3]) + 1}`;
slot.fill(0);
slot.write(version, 'latin1');

mkdirSync(join(folder, 'tree'), { recursive: true });
writeFileSync(join(folder, 'tree', 'quorin'), bytes);
chmodSync(join(folder, 'tree', 'quorin'), 0o755);
const file = join(folder, 'package.tar');
const packed = spawnSync('tar', ['--format=ustar', '--owner=0', '--group=0', '-cf', file, '-C', join(folder, 'tree'), 'quorin'], { stdio: 'inherit' });
if (packed.status !== 0) process.exit(1);

const { publicKey, privateKey } = generateKeyPairSync('ed25519');
const keyId = randomBytes(8);
const rawPublic = Buffer.from(publicKey.export({ format: 'jwk' }).x, 'base64url');
const idText = Buffer.from(keyId).reverse().toString('hex').toUpperCase();
writeFileSync(join(folder, 'key.pub'), `untrusted comment: minisign public key ${idText}\n${Buffer.concat([Buffer.from('Ed'), keyId, rawPublic]).toString('base64')}\n`);
const packageSignature = sign(null, readFileSync(file), privateKey);
const trusted = `timestamp:${Math.floor(Date.now() / 1000)}\tfile:package.tar\tversion:${version}`;
const global = sign(null, Buffer.concat([packageSignature, Buffer.from(trusted)]), privateKey);
const signature = `untrusted comment: signature from the development key\n${Buffer.concat([Buffer.from('Ed'), keyId, packageSignature]).toString('base64')}\ntrusted comment: ${trusted}\n${global.toString('base64')}\n`;
console.log(JSON.stringify({ version, file, signature }));
