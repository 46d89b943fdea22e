// The environment variable that carries the stand-in's control token to every test file.
export const STAND_TOKEN_VARIABLE = 'QUORIN_STAND_TOKEN';
