// Reads a BVH file with three.js's BVHLoader, as a web viewer would, and prints as one JSON
// object the bones it made (name, parent, position) and its animation clip's tracks (name,
// times, values).
// usage: node read_bvh_three.mjs THREE_DIR FILE.bvh
import fs from 'fs';
import path from 'path';
import { pathToFileURL } from 'url';

const [threeDir, file] = process.argv.slice(2);
if (!threeDir || !file) {
  console.error('usage: node read_bvh_three.mjs THREE_DIR FILE.bvh');
  process.exit(2);
}
const { BVHLoader } = await import(pathToFileURL(path.join(threeDir, 'examples/jsm/loaders/BVHLoader.js')).href);
const result = new BVHLoader().parse(fs.readFileSync(file, 'utf8'));
const bones = result.skeleton.bones.map((bone) => ({
  name: bone.name,
  parent: bone.parent && bone.parent.isBone ? bone.parent.name : null,
  position: bone.position.toArray(),
}));
const tracks = result.clip.tracks.map((track) => ({
  name: track.name,
  times: Array.from(track.times),
  values: Array.from(track.values),
}));
console.log(JSON.stringify({ bones, tracks }));
