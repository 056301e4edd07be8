// The rating table of SPEEDTST.COM: each band of average counts a second,
// from its lower limit to its upper one, and the rating it gives. An
// average in no band (exactly 1064, or from 4400 to 4500) rates 0.
export const RATING_BANDS = [
  [83, 215.5, 1], [215.5, 349, 2], [349, 482, 3], [482, 615, 4], [615, 748, 5],
  [748, 881, 6], [881, 931, 7], [931, 1064, 8], [1064, 1280, 9], [1280, 1413, 10],
  [1413, 1546, 11], [1546, 1679, 12], [1679, 1812, 13], [1812, 1945, 14], [1945, 2084, 15],
  [2084, 2344, 16], [2344, 4000, 18], [4000, 4400, 32], [4500, Infinity, 100],
];

export const BAND_LIMITS = [...new Set(RATING_BANDS.flatMap(([low, high]) => [low, high]))]
  .filter(Number.isFinite);
