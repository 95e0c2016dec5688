// Random inputs of one seed for the table page, the same on every run: the tests' and the
// benchmark's (bench/web/table.mjs).

// Random numbers, picks and fractions of one seed.
export function randomSource(seed) {
  let state = seed >>> 0;
  const random = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
  const pick = (list) => list[Math.floor(random() * list.length)];
  const number = () => {
    const sign = random() < 0.4 ? '-' : '';
    switch (pick(['int', 'decimal', 'exponent', 'small'])) {
      case 'int': return sign + Math.floor(random() * 2000);
      case 'decimal': return sign + (random() * 1000).toFixed(Math.floor(random() * 7));
      case 'exponent': return `${sign}${(random() * 10).toFixed(3)}e${Math.floor(random() * 80 - 40)}`;
      default: return sign + (random() * 2).toFixed(9);
    }
  };
  return { random, pick, number };
}

// Random pairs as people write them: integers, decimals, exponents, equal pairs, the usual
// separators.
export function randomPairs(count, seed) {
  const { random, pick, number } = randomSource(seed);
  const lines = [];
  for (let i = 0; i < count; ++i) {
    const betta = number();
    const c = random() < 0.1 ? betta : number();
    lines.push(`${betta}${pick([' ', '\t', ',', ';', ' , ', '  '])}${c}`);
  }
  return Buffer.from(`${lines.join('\n')}\n`);
}
