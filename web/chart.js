// The calibration drawn as SVG: the average count against the cycles, both
// on log scales, with the limits of the rating bands and one run marked.

const SVG = "http://www.w3.org/2000/svg";
const WIDTH = 640;
const HEIGHT = 380;
const PLOT = { left: 64, right: 600, top: 16, bottom: 320 };
const TICKS = [100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000];
const MIN_LABEL_SPACE = 13; // px a band needs for its rating to be written in it

function element(name, attributes, text) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  if (text !== undefined) node.textContent = text;
  return node;
}

function titled(node, title) {
  node.append(element("title", {}, title));
  return node;
}

// A log scale from the range [low, high] onto [from, to].
function logScale(low, high, from, to) {
  const a = Math.log(low);
  const span = Math.log(high) - a;
  return (value) => from + ((Math.log(value) - a) / span) * (to - from);
}

const round = (value) => Math.round(value * 10) / 10;

// calibration: as calibration.json has it; run: { cycles, average, rating }.
export function calibrationChart(calibration, run) {
  const runs = calibration.runs;
  // Each band as [lower limit, upper limit (null for none), rating].
  const bands = calibration.bands.map(([low, high, rating]) => [low, high ?? Infinity, rating]);
  const limits = [...new Set(bands.flatMap(([low, high]) => [low, high]))].filter(Number.isFinite);
  const cycles = runs.map((entry) => entry.cycles).concat(run.cycles);
  const averages = runs.map((entry) => entry.average).concat(run.average);
  const x = logScale(Math.min(...cycles) / 1.2, Math.max(...cycles) * 1.2, PLOT.left, PLOT.right);
  const lowest = Math.min(...averages) / 1.3;
  const highest = Math.max(...averages) * 1.3;
  const y = logScale(lowest, highest, PLOT.bottom, PLOT.top);
  const inside = (value) => value > lowest && value < highest;

  const svg = element("svg", { viewBox: `0 0 ${WIDTH} ${HEIGHT}`, role: "img", "aria-labelledby": "chart-title" });
  svg.append(element("title", { id: "chart-title" },
    `The calibration: the average count a second at each cycle setting, with the limits of the rating bands. ` +
    `This run, at ${run.cycles} cycles, counted ${run.average} a second on average and rates ${run.rating}.`));

  for (const limit of limits.filter(inside)) {
    svg.append(titled(element("line", {
      class: "band-limit", "data-limit": limit,
      x1: PLOT.left, x2: PLOT.right, y1: round(y(limit)), y2: round(y(limit)),
    }), `band limit ${limit}`));
  }
  for (const [low, high, rating] of bands) {
    const top = y(Math.min(high, highest));
    const bottom = y(Math.max(low, lowest));
    if (bottom - top < MIN_LABEL_SPACE) continue;
    svg.append(element("text", { class: "band-rating", x: PLOT.right + 6, y: round((top + bottom) / 2 + 4) },
      String(rating)));
  }
  svg.append(element("text", { class: "axis-name", x: PLOT.right + 6, y: PLOT.top - 4 }, "rates"));

  svg.append(element("rect", {
    class: "plot-frame", x: PLOT.left, y: PLOT.top,
    width: PLOT.right - PLOT.left, height: PLOT.bottom - PLOT.top,
  }));
  for (const tick of TICKS.filter((value) => x(value) >= PLOT.left && x(value) <= PLOT.right)) {
    svg.append(element("text", { class: "tick", x: round(x(tick)), y: PLOT.bottom + 18, "text-anchor": "middle" },
      String(tick)));
  }
  for (const tick of TICKS.filter(inside)) {
    svg.append(element("text", { class: "tick", x: PLOT.left - 6, y: round(y(tick) + 4), "text-anchor": "end" },
      String(tick)));
  }
  svg.append(element("text", { class: "axis-name", x: (PLOT.left + PLOT.right) / 2, y: HEIGHT - 12,
    "text-anchor": "middle" }, "DOSBox cycles (instructions a millisecond)"));
  svg.append(element("text", { class: "axis-name", x: 14, y: (PLOT.top + PLOT.bottom) / 2, "text-anchor": "middle",
    transform: `rotate(-90 14 ${(PLOT.top + PLOT.bottom) / 2})` }, "average count a second"));

  svg.append(element("polyline", {
    class: "calibration-line",
    points: runs.map((entry) => `${round(x(entry.cycles))},${round(y(entry.average))}`).join(" "),
  }));
  for (const entry of runs) {
    svg.append(titled(element("circle", {
      class: "calibration-point", "data-cycles": entry.cycles, "data-average": entry.average,
      cx: round(x(entry.cycles)), cy: round(y(entry.average)), r: 3.5,
    }), `${entry.cycles} cycles: ${entry.average} a second, rates ${entry.rating}`));
  }
  svg.append(titled(element("circle", {
    class: "this-run", "data-cycles": run.cycles, "data-average": run.average,
    cx: round(x(run.cycles)), cy: round(y(run.average)), r: 7,
  }), `this run: ${run.cycles} cycles, ${run.average} a second, rates ${run.rating}`));
  return svg;
}
