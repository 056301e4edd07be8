// The calibration drawn as SVG, at the width it is shown at, so that its
// text keeps its size: the average count against the cycles, both on log
// scales, with the limits of the rating bands, the ratings and this run
// marked; and its legend, as page text.

const SVG = "http://www.w3.org/2000/svg";
const HEIGHT = 380;
const MARGIN = { left: 60, right: 34, top: 16, bottom: 60 };
const TICKS = [100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000];
const NARROW_TICKS = [100, 1000, 10000, 100000];
const NARROW = 420; // px: below this, fewer ticks on the cycles' axis
const LABEL_SPACE = 14; // px a rating needs to be written beside its band

function element(name, attributes, text) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  if (text !== undefined) node.textContent = text;
  return node;
}

// A log scale from the range [low, high] onto [from, to].
function logScale(low, high, from, to) {
  const a = Math.log(low);
  const span = Math.log(high) - a;
  return (value) => from + ((Math.log(value) - a) / span) * (to - from);
}

const round = (value) => Math.round(value * 10) / 10;

// The ratings written beside the bands: the run's own always, the others
// where their band has room and they do not crowd the run's.
function ratingLabels(bands, y, run, lowest, highest) {
  const placed = [];
  const runBand = bands.find(([, , rating]) => rating === run.rating);
  const at = ([low, high]) => (y(Math.min(high, highest)) + y(Math.max(low, lowest))) / 2;
  if (runBand) placed.push({ rating: run.rating, y: at(runBand), own: true });
  for (const band of bands) {
    const [low, high, rating] = band;
    if (band === runBand || high <= lowest || low >= highest) continue;
    if (y(Math.max(low, lowest)) - y(Math.min(high, highest)) < LABEL_SPACE) continue;
    if (placed.some((label) => Math.abs(label.y - at(band)) < LABEL_SPACE)) continue;
    placed.push({ rating, y: at(band), own: false });
  }
  return placed;
}

function describe(calibration, run, runBand) {
  const runs = calibration.runs;
  const where = runBand
    ? `in the band of rating ${run.rating}, from ${runBand[0]} to ${Number.isFinite(runBand[1]) ? runBand[1] : "any higher count"}`
    : "between the bands, which rates 0";
  return `${runs.length} calibration points, from ${runs[0].cycles} cycles (${runs[0].average} a second) ` +
    `to ${runs[runs.length - 1].cycles} cycles (${runs[runs.length - 1].average} a second), rising with the cycles; ` +
    `dashed lines at the band limits. This run, at ${run.cycles} cycles, counted ${run.average} a second ` +
    `on average, ${where}.`;
}

function legend(dosbox) {
  const list = document.createElement("ul");
  list.className = "legend";
  for (const [kind, text] of [
    ["calibration-point", `the calibration: the average at each setting in ${dosbox}`],
    ["band-limit", "a band limit: the rating changes there"],
    ["this-run", "this run"],
  ]) {
    const item = document.createElement("li");
    const key = document.createElement("span");
    key.className = `key ${kind}`;
    key.setAttribute("aria-hidden", "true");
    item.append(key, text);
    list.append(item);
  }
  return list;
}

// calibration: as calibration.json has it; run: { cycles, average, rating };
// width: the CSS pixels the chart is shown in. Gives the chart and its legend.
export function calibrationChart(calibration, run, width) {
  const runs = calibration.runs;
  const plot = { left: MARGIN.left, right: width - MARGIN.right, top: MARGIN.top, bottom: HEIGHT - MARGIN.bottom };
  // Each band as [lower limit, upper limit (Infinity for none), rating].
  const bands = calibration.bands.map(([low, high, rating]) => [low, high ?? Infinity, rating]);
  const limits = [...new Set(bands.flatMap(([low, high]) => [low, high]))].filter(Number.isFinite);
  const cycles = runs.map((entry) => entry.cycles).concat(run.cycles);
  const averages = runs.map((entry) => entry.average).concat(run.average);
  const x = logScale(Math.min(...cycles) / 1.2, Math.max(...cycles) * 1.2, plot.left, plot.right);
  const lowest = Math.min(...averages) / 1.3;
  const highest = Math.max(...averages) * 1.3;
  const y = logScale(lowest, highest, plot.bottom, plot.top);
  const inside = (value) => value > lowest && value < highest;
  const runBand = bands.find(([low, high, rating]) => rating === run.rating && run.average >= low && run.average <= high);

  const svg = element("svg", {
    width, height: HEIGHT, viewBox: `0 0 ${width} ${HEIGHT}`, role: "img",
    "aria-labelledby": "chart-name", "aria-describedby": "chart-description",
  });
  svg.append(element("title", { id: "chart-name" }, "The calibration and this run"));
  svg.append(element("desc", { id: "chart-description" }, describe(calibration, run, runBand)));
  const drawing = element("g", { "aria-hidden": "true" });
  svg.append(drawing);

  drawing.append(element("rect", {
    class: "plot-frame", x: plot.left, y: plot.top, width: plot.right - plot.left, height: plot.bottom - plot.top,
  }));
  for (const limit of limits.filter(inside)) {
    drawing.append(element("line", {
      class: "band-limit", "data-limit": limit,
      x1: plot.left, x2: plot.right, y1: round(y(limit)), y2: round(y(limit)),
    }));
  }
  for (const label of ratingLabels(bands, y, run, lowest, highest)) {
    drawing.append(element("text", {
      class: label.own ? "band-rating own" : "band-rating", "data-rating": label.rating,
      x: plot.right + 4, y: round(label.y + 4),
    }, String(label.rating)));
  }
  drawing.append(element("text", { class: "axis-name", x: plot.right + 4, y: plot.top - 4 }, "rates"));
  const ticks = (width < NARROW ? NARROW_TICKS : TICKS).filter((value) => x(value) >= plot.left && x(value) <= plot.right);
  for (const tick of ticks) {
    drawing.append(element("text", { class: "tick", x: round(x(tick)), y: plot.bottom + 16, "text-anchor": "middle" },
      String(tick)));
  }
  for (const tick of TICKS.filter(inside)) {
    drawing.append(element("text", { class: "tick", x: plot.left - 4, y: round(y(tick) + 4), "text-anchor": "end" },
      String(tick)));
  }
  drawing.append(element("text", { class: "axis-name", x: (plot.left + plot.right) / 2, y: HEIGHT - 26,
    "text-anchor": "middle" }, "DOSBox cycles"));
  drawing.append(element("text", { class: "axis-name", x: (plot.left + plot.right) / 2, y: HEIGHT - 10,
    "text-anchor": "middle" }, "(instructions a millisecond)"));
  drawing.append(element("text", { class: "axis-name", x: 14, y: (plot.top + plot.bottom) / 2, "text-anchor": "middle",
    transform: `rotate(-90 14 ${(plot.top + plot.bottom) / 2})` }, "average count a second"));

  drawing.append(element("polyline", {
    class: "calibration-line",
    points: runs.map((entry) => `${round(x(entry.cycles))},${round(y(entry.average))}`).join(" "),
  }));
  for (const entry of runs) {
    drawing.append(element("circle", {
      class: "calibration-point", "data-cycles": entry.cycles,
      cx: round(x(entry.cycles)), cy: round(y(entry.average)), r: 3.5,
    }));
  }
  drawing.append(element("circle", {
    class: "this-run", cx: round(x(run.cycles)), cy: round(y(run.average)), r: 7,
  }));
  return [svg, legend(calibration.dosbox)];
}
