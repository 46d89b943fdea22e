// The name declension library ships no types: the part of it this client calls.
declare module 'petrovich' {
  type Gender = 'male' | 'female' | 'androgynous';
  type Part = 'first' | 'last';
  type Case = 'genitive' | 'dative' | 'instrumental';
  const petrovich: Record<Gender, Record<Part, Record<Case, (name: string) => string>>>;
  export default petrovich;
}
