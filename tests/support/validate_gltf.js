// Checks glTF files with the Khronos glTF validator: prints every issue of each file and
// exits 1 when any file has an error or a warning (infos and hints are printed only).
// usage: node validate_gltf.js VALIDATOR_DIR FILE...
'use strict';
const fs = require('fs');
const path = require('path');

async function main() {
  const [validatorDir, ...files] = process.argv.slice(2);
  if (!validatorDir || files.length === 0) {
    console.error('usage: node validate_gltf.js VALIDATOR_DIR FILE...');
    process.exit(2);
  }
  const validator = require(path.resolve(validatorDir));
  let failed = false;
  for (const file of files) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
      uri: path.basename(file),
      maxIssues: 0,
      externalResourceFunction: () => Promise.reject(new Error('an exported file refers to no other file')),
    });
    const issues = report.issues;
    for (const message of issues.messages) {
      const severity = ['error', 'warning', 'info', 'hint'][message.severity];
      console.log(`${file}: ${severity} ${message.code} at ${message.pointer || '-'}: ${message.message}`);
    }
    console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ${issues.numInfos} infos, ${issues.numHints} hints`);
    if (issues.numErrors > 0 || issues.numWarnings > 0) failed = true;
  }
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(`validate_gltf: ${error.message || error}`);
  process.exit(2);
});
