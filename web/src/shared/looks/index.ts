// How a person looks everywhere: catalogues of looks and the pure rules that check and draw them.
export * from './collections';
export * from './contrast';
export * from './decorations';
export * from './frames';
export * from './guildLookCheck';
export * from './nameplates';
export * from './nickStyle';
export * from './profileTheme';
export * from './tenure';
