// Import rules of the web client, checked by tools/lint.d/import-cycles.sh.
/* global module */
/** @type {import('dependency-cruiser').IConfiguration} */
module.exports = {
  forbidden: [
    {
      name: 'no-value-cycle',
      comment: 'Modules must not import each other in a circle; imports of types only are erased and may.',
      severity: 'error',
      from: {},
      to: { circular: true, dependencyTypesNot: ['type-only'], viaOnly: { dependencyTypesNot: ['type-only'] } },
    },
    {
      name: 'store-domain-boundary',
      comment: "A store domain imports only core/ and the index.ts of other domains.",
      severity: 'error',
      from: { path: '^src/store/([^/]+)/' },
      to: { path: '^src/store/', pathNot: ['^src/store/$1/', '^src/store/core/', '^src/store/[^/]+/index\\.ts$'] },
    },
  ],
  options: {
    tsPreCompilationDeps: true,
    tsConfig: { fileName: 'tsconfig.json' },
    doNotFollow: { path: 'node_modules' },
    exclude: { path: 'node_modules' },
  },
};
