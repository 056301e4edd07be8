// The calibration drawn as SVG, at the width it is shown at and with the
// page's text size, so that its text is as large as the page's: the average
// count against the cycles, both on log scales, with the limits of the
// rating bands, the ratings and this run marked; and its legend, as page text.

const SVG = "http://www.w3.org/2000/svg";
// Sizes in the chart's text size (ems): 12 px of text at 16 px body text.
const TEXT = 0.75;
const HEIGHT = 31.7;
const MARGIN = { left: 5, right: 2.9, top: 1.4, bottom: 5 };
// Tick values, from the most to the fewest: the first whose labels do not
// overlap is used.
const TICK_SETS = [[100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000],
  [100, 1000, 10000, 100000], [100, 10000]];
const DIGIT = 0.6; // ems a digit is wide, at most
// Narrower than this, the chart keeps this width and its figure scrolls: a
// phone's width with large text leaves room for too few ticks.
const MIN_WIDTH = 18;
const GAP = 0.5; // ems at least between two labels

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

// The ticks of the set with the most that fit between from and to, each
// label as far from the next as size(tick) says it needs.
function fittingTicks(scale, from, to, room) {
  for (const set of TICK_SETS) {
    const ticks = set.filter((tick) => scale(tick) >= Math.min(from, to) && scale(tick) <= Math.max(from, to));
    if (ticks.every((tick, at) => at === 0 || Math.abs(scale(tick) - scale(ticks[at - 1])) >= room(tick, ticks[at - 1]))) {
      return ticks;
    }
  }
  return [];
}

// The ratings written beside the bands: the run's own always, the others
// where their band has room and they do not crowd the run's.
function ratingLabels(bands, y, run, lowest, highest, labelSpace) {
  const placed = [];
  const runBand = bands.find(([, , rating]) => rating === run.rating);
  const at = ([low, high]) => (y(Math.min(high, highest)) + y(Math.max(low, lowest))) / 2;
  if (runBand) placed.push({ rating: run.rating, y: at(runBand), own: true });
  for (const band of bands) {
    const [low, high, rating] = band;
    if (band === runBand || high <= lowest || low >= highest) continue;
    if (y(Math.max(low, lowest)) - y(Math.min(high, highest)) < labelSpace) continue;
    if (placed.some((label) => Math.abs(label.y - at(band)) < labelSpace)) continue;
    placed.push({ rating, y: at(band), own: false });
  }
  return placed;
}

// Each setting of the calibration, with the mean of its runs' averages.
export function calibrationPoints(calibration) {
  return calibration.settings.map(({ cycles, runs }) => ({
    cycles, average: runs.reduce((sum, entry) => sum + entry.average, 0) / runs.length,
  }));
}

function describe(calibration, run, runBand) {
  const runs = calibrationPoints(calibration).map(({ cycles, average }) => ({ cycles, average: Math.round(average) }));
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
// width: the CSS pixels the chart is shown in; text: the page's text size
// there, in px. Gives the chart and its legend.
export function calibrationChart(calibration, run, width, text) {
  const em = TEXT * text;
  width = Math.max(width, Math.ceil(MIN_WIDTH * em));
  const height = Math.round(HEIGHT * em);
  const runs = calibrationPoints(calibration);
  const plot = { left: MARGIN.left * em, right: width - MARGIN.right * em, top: MARGIN.top * em,
    bottom: height - MARGIN.bottom * em };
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
    width, height, viewBox: `0 0 ${width} ${height}`, role: "img", "font-size": round(em),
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
  const baseline = em / 3; // from a label's middle to its baseline
  for (const label of ratingLabels(bands, y, run, lowest, highest, 1.2 * em)) {
    drawing.append(element("text", {
      class: label.own ? "band-rating own" : "band-rating", "data-rating": label.rating,
      x: round(plot.right + em / 3), y: round(label.y + baseline),
    }, String(label.rating)));
  }
  drawing.append(element("text", { class: "axis-name", x: round(plot.right + em / 3), y: round(plot.top - em / 3) },
    "rates"));
  const wide = (tick) => String(tick).length * DIGIT * em;
  const across = fittingTicks(x, plot.left, plot.right, (a, b) => (wide(a) + wide(b)) / 2 + GAP * em);
  for (const tick of across) {
    drawing.append(element("text", { class: "tick", x: round(x(tick)), y: round(plot.bottom + 1.3 * em),
      "text-anchor": "middle" }, String(tick)));
  }
  const up = fittingTicks(y, plot.bottom, plot.top, () => em + GAP * em);
  for (const tick of up) {
    drawing.append(element("text", { class: "tick", x: round(plot.left - em / 3), y: round(y(tick) + baseline),
      "text-anchor": "end" }, String(tick)));
  }
  drawing.append(element("text", { class: "axis-name", x: (plot.left + plot.right) / 2, y: round(height - 2.2 * em),
    "text-anchor": "middle" }, "DOSBox cycles"));
  drawing.append(element("text", { class: "axis-name", x: (plot.left + plot.right) / 2, y: round(height - 0.8 * em),
    "text-anchor": "middle" }, "(instructions a millisecond)"));
  const middle = round((plot.top + plot.bottom) / 2);
  drawing.append(element("text", { class: "axis-name", x: round(1.2 * em), y: middle, "text-anchor": "middle",
    transform: `rotate(-90 ${round(1.2 * em)} ${middle})` }, "average count a second"));

  drawing.append(element("polyline", {
    class: "calibration-line",
    points: runs.map((entry) => `${round(x(entry.cycles))},${round(y(entry.average))}`).join(" "),
  }));
  for (const entry of runs) {
    drawing.append(element("circle", {
      class: "calibration-point", "data-cycles": entry.cycles,
      cx: round(x(entry.cycles)), cy: round(y(entry.average)), r: round(0.3 * em),
    }));
  }
  drawing.append(element("circle", {
    class: "this-run", cx: round(x(run.cycles)), cy: round(y(run.average)), r: round(0.6 * em),
  }));
  return [svg, legend(calibration.dosbox)];
}
