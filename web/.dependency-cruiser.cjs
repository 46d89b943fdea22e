// Import rules of the web client, checked by tools/lint.d/import-cycles.sh. The client is built in
// layers, each importing only those before it: shared/, services/, store/, kit/, window/, features/,
// app/. window/ holds what the features share of the window (side columns, drawers, server windows,
// shortcuts), so a feature reaches window/ and other features' index.ts, and window/ no feature.
/* global module */
const TESTS = '\\.(test|bench)\\.tsx?$|ForTests\\.ts$';

// The layers below app/, lowest first; app/ has a rule of its own (nothing imports it).
const LAYERS = ['shared', 'services', 'store', 'kit', 'window', 'features'];

/** One rule a layer: it imports none of the layers after it, nor app/. */
function layerRules() {
  return LAYERS.slice(0, -1).map((layer, index) => ({
    name: `${layer}-below-${LAYERS[index + 1]}`,
    comment: `${layer}/ imports only the layers before it (${LAYERS.slice(0, index).join(', ') || 'none'}).`,
    severity: 'error',
    from: { path: `^src/${layer}/`, pathNot: TESTS },
    to: { path: `^src/(${[...LAYERS.slice(index + 1), 'app'].join('|')})/` },
  }));
}

/** @type {import('dependency-cruiser').IConfiguration} */
module.exports = {
  forbidden: [
    {
      name: 'no-value-cycle',
      comment:
        'Modules must not import each other in a circle, a lazy import() counted: it may run while a module of the circle is still loading. Imports of types only are erased, so a circle through one may.',
      severity: 'error',
      from: {},
      to: {
        circular: true,
        dependencyTypesNot: ['type-only'],
        viaOnly: { dependencyTypesNot: ['type-only'] },
      },
    },
    {
      name: 'store-domain-boundary',
      comment: "A store domain imports only core/ and the index.ts of other domains; tests may reach further.",
      severity: 'error',
      from: { path: '^src/store/(?!core/)([^/]+)/', pathNot: TESTS },
      to: { path: '^src/store/[^/]+/', pathNot: ['^src/store/$1/', '^src/store/core/', '^src/store/[^/]+/index\\.ts$'] },
    },
    {
      name: 'store-core-below-domains',
      comment: 'core/ imports no domain, except the slice files (types and initial values) that useApp composes.',
      severity: 'error',
      from: { path: '^src/store/core/', pathNot: TESTS },
      to: { path: '^src/store/[^/]+/', pathNot: ['^src/store/core/', '^src/store/[^/]+/slice\\.ts$'] },
    },
    {
      name: 'shared-is-generic',
      comment: 'shared/ holds what is generic and the wire schemas; it imports nothing of the store.',
      severity: 'error',
      from: { path: '^src/shared/' },
      to: { path: '^src/store/' },
    },
    ...layerRules(),
    {
      name: 'app-on-top',
      comment: 'Nothing imports app/ but the entry module; a feature needing what app/ has gets it moved down or registered.',
      severity: 'error',
      from: { path: '^src/', pathNot: ['^src/(app/|main\\.tsx$)', TESTS] },
      to: { path: '^src/app/' },
    },
    {
      name: 'feature-public-face',
      comment: "A feature uses another feature only through that feature's index.ts; tests may reach further.",
      severity: 'error',
      from: { path: '^src/features/([^/]+)/', pathNot: TESTS },
      to: { path: '^src/features/', pathNot: ['^src/features/$1/', '^src/features/[^/]+/index\\.ts$'] },
    },
    {
      name: 'store-public-face',
      comment: "Code outside the store imports the store's index.ts or a domain's index.ts.",
      severity: 'error',
      from: { path: '^src/', pathNot: ['^src/store/', TESTS] },
      to: { path: '^src/store/[^/]+/', pathNot: '^src/store/[^/]+/index\\.ts$' },
    },
  ],
  options: {
    tsPreCompilationDeps: true,
    tsConfig: { fileName: 'tsconfig.json' },
    doNotFollow: { path: 'node_modules' },
    exclude: { path: 'node_modules' },
  },
};
