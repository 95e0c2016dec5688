// The plot of the table page: z against betta or c as plain SVG, the points coloured by branch,
// marks on the zero line where z does not exist or is out of range, axes with ticks and labels,
// and a legend. The axes fit the points that have a z; a mark further out is drawn at the edge
// with an arrow. An axis whose values span many decades can be drawn on a symmetric
// logarithmic scale (sign(v) · log10(1 + |v| / t), linear near 0 below the threshold t).
//   zvaluePlot({ points, stride, branches }, axis, { logX, logZ }, say) -> { svg, wide: { x, z } }
// points: the rows' { betta, c, branch, z }, z as the row writes it; branches: the names of the
// branches as the rows write them, in the evaluation's order; say: the page's words.
function zvaluePlot(plot, axis, options, say) {
  'use strict';
  const kSvg = 'http://www.w3.org/2000/svg';
  const kWidth = 760;
  const kHeight = 380;
  const margin = { left: 72, right: 160, top: 16, bottom: 44 };
  // Values whose magnitudes span this many decades are offered the logarithmic scale.
  const kWideDecades = 6;
  // The branches by the names the module gives (plot.branches), in the evaluation's order.
  const kBranchLooks = [
    { label: 'betta = c', colour: '#1f77b4' },
    { label: 'betta > c', colour: '#d62728' },
    { label: 'betta < c', colour: '#2ca02c' },
  ];
  const kBranches = plot.branches.map((name, i) => ({ name, ...kBranchLooks[i] }));
  const kNoValue = 'Не существует';
  const kOutOfRange = 'Вне диапазона';

  function element(name, attributes, text) {
    const node = document.createElementNS(kSvg, name);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
    if (text !== undefined) node.textContent = text;
    return node;
  }

  // About count round steps from low to high: 1, 2 or 5 times a power of ten.
  function linearTicks(low, high, count) {
    if (low === high) return [low];
    const rough = (high - low) / count;
    const power = 10 ** Math.floor(Math.log10(rough));
    const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= rough);
    const values = [];
    for (let v = Math.ceil(low / step) * step; v <= high; v += step) {
      values.push(Math.abs(v) < step * 1e-9 ? 0 : v);
    }
    return values;
  }

  function label(value) {
    const magnitude = Math.abs(value);
    if (magnitude !== 0 && (magnitude >= 1e6 || magnitude < 1e-3)) return value.toExponential(1);
    return String(Number(value.toPrecision(6)));
  }

  // The loops, not Math.min(...values), which fails on long arrays.
  function extent(values) {
    let low = Infinity;
    let high = -Infinity;
    let smallest = Infinity;  // the smallest magnitude other than 0
    for (const v of values) {
      if (v < low) low = v;
      if (v > high) high = v;
      const magnitude = Math.abs(v);
      if (magnitude > 0 && magnitude < smallest) smallest = magnitude;
    }
    return { low, high, smallest };
  }

  function isWide(range) {
    const largest = Math.max(Math.abs(range.low), Math.abs(range.high));
    return Number.isFinite(range.smallest) && Math.log10(largest / range.smallest) >= kWideDecades;
  }

  // An axis over [low, high] onto [from, to] pixels, linear or symmetric logarithmic. A linear
  // one leaves a little room at both ends, so that the dots there are not cut by the frame; its
  // ticks stay within [low, high].
  function scale(range, from, to, logarithmic, tickCount) {
    let { low, high } = range;
    if (low === high) [low, high] = [low - 1, high + 1];
    if (!logarithmic) {
      const room = (high - low) * 0.03;
      const [first, last] = [low - room, high + room];
      return { at: (v) => from + ((v - first) / (last - first)) * (to - from), low, high,
               ticks: linearTicks(low, high, tickCount) };
    }
    const threshold = 10 ** Math.floor(Math.log10(range.smallest));
    const f = (v) => Math.sign(v) * Math.log10(1 + Math.abs(v) / threshold);
    const [fLow, fHigh] = [f(low), f(high)];
    const ticks = [];
    const top = Math.floor(Math.log10(Math.max(Math.abs(low), Math.abs(high))));
    const bottom = Math.log10(threshold);
    // At most about tickCount powers of ten on each side of 0.
    const every = Math.max(1, Math.ceil((top - bottom + 1) / tickCount));
    for (let power = bottom; power <= top; power += every) {
      for (const v of [-(10 ** power), 10 ** power]) {
        if (v >= low && v <= high) ticks.push(v);
      }
    }
    if (low <= 0 && high >= 0) ticks.push(0);
    ticks.sort((a, b) => a - b);
    return { at: (v) => from + ((f(v) - fLow) / (fHigh - fLow)) * (to - from), low, high, ticks };
  }

  const key = axis === 'c' ? 'c' : 'betta';
  const points = [];
  const marks = [];
  for (const point of plot.points) {
    const x = point[key];
    if (!Number.isFinite(x)) continue;
    if (point.z === kNoValue || point.z === kOutOfRange) {
      marks.push({ x, kind: point.z === kNoValue ? 'none' : 'range' });
    } else {
      const z = Number(point.z);
      if (Number.isFinite(z)) points.push({ x, z, branch: point.branch });
    }
  }

  const svg = element('svg', {
    viewBox: `0 0 ${kWidth} ${kHeight}`, width: kWidth, height: kHeight, role: 'img',
    'aria-label': say('plot.label', axis), class: 'plot',
  });
  if (points.length + marks.length === 0) {
    svg.appendChild(element('text', { x: kWidth / 2, y: kHeight / 2, 'text-anchor': 'middle' },
                            say('plot.empty')));
    return { svg, wide: { x: false, z: false } };
  }
  // The horizontal axis fits the points with a z, or the marks where there are none.
  const xRange = extent((points.length ? points : marks).map((p) => p.x));
  const zRange = points.length ? extent(points.map((p) => p.z))
    : { low: -1, high: 1, smallest: 1 };
  // The zero line, where the marks are, stays in sight.
  zRange.low = Math.min(zRange.low, 0);
  zRange.high = Math.max(zRange.high, 0);
  const wide = { x: isWide(xRange), z: isWide(zRange) };
  const plotWidth = kWidth - margin.left - margin.right;
  const plotHeight = kHeight - margin.top - margin.bottom;
  const xAxis = scale(xRange, margin.left, margin.left + plotWidth, wide.x && options.logX, 8);
  const zAxis = scale(zRange, margin.top + plotHeight, margin.top, wide.z && options.logZ, 6);
  const zeroRow = zAxis.at(0);

  const frame = element('g', { class: 'axes', stroke: '#555', fill: 'none' });
  frame.appendChild(element('rect', { x: margin.left, y: margin.top, width: plotWidth,
                                      height: plotHeight }));
  frame.appendChild(element('line', { x1: margin.left, x2: margin.left + plotWidth, y1: zeroRow,
                                      y2: zeroRow, 'stroke-dasharray': '3 3' }));
  svg.appendChild(frame);
  const labels = element('g', { class: 'labels', 'font-size': 12, fill: '#222' });
  for (const t of xAxis.ticks) {
    const x = xAxis.at(t);
    frame.appendChild(element('line', { x1: x, x2: x, y1: margin.top + plotHeight,
                                        y2: margin.top + plotHeight + 5 }));
    labels.appendChild(element('text', { x, y: margin.top + plotHeight + 18,
                                         'text-anchor': 'middle', class: 'x-tick',
                                         'data-value': t }, label(t)));
  }
  for (const t of zAxis.ticks) {
    const y = zAxis.at(t);
    frame.appendChild(element('line', { x1: margin.left - 5, x2: margin.left, y1: y, y2: y }));
    labels.appendChild(element('text', { x: margin.left - 8, y: y + 4, 'text-anchor': 'end',
                                         class: 'z-tick', 'data-value': t }, label(t)));
  }
  labels.appendChild(element('text', { x: margin.left + plotWidth / 2, y: kHeight - 6,
                                       'text-anchor': 'middle', 'font-style': 'italic' }, axis));
  labels.appendChild(element('text', { x: 14, y: margin.top + plotHeight / 2,
                                       'text-anchor': 'middle', 'font-style': 'italic',
                                       transform: `rotate(-90 14 ${margin.top + plotHeight / 2})` },
                             'z'));
  svg.appendChild(labels);

  // Each kind of point is one path, however many points it has, so that even the most points
  // cost the page a handful of elements: a dot is a segment of no length with round ends.
  const dots = element('g', { class: 'points' });
  for (const b of kBranches) {
    const mine = points.filter((p) => p.branch === b.name);
    if (mine.length === 0) continue;
    const d = mine.map((p) => `M${xAxis.at(p.x).toFixed(1)},${zAxis.at(p.z).toFixed(1)}h0`)
      .join('');
    dots.appendChild(element('path', { d, stroke: b.colour, 'stroke-width': 5,
                                       'stroke-linecap': 'round', class: 'dots',
                                       'data-branch': b.name, 'data-count': mine.length }));
  }
  // Where z has no value: a cross on the zero line; out of range: a triangle on it. A mark
  // beyond an edge sits on the edge, with an arrow pointing out.
  const shapes = { none: [], range: [], beyond: [] };
  const beyondValues = [];
  for (const m of marks) {
    const side = m.x < xAxis.low ? -1 : m.x > xAxis.high ? 1 : 0;
    const x = (side < 0 ? margin.left : side > 0 ? margin.left + plotWidth : xAxis.at(m.x))
      .toFixed(1);
    shapes[m.kind].push(m.kind === 'none' ? `M${x - 4},${zeroRow - 4}l8,8m0,-8l-8,8`
      : `M${x},${zeroRow - 5}l5,9h-10z`);
    if (side !== 0) {
      shapes.beyond.push(`M${Number(x) + side * 12},${zeroRow + 10}l${-side * 6},-4v8z`);
      beyondValues.push(m.x);
    }
  }
  const kMarks = {
    none: { class: 'no-value', stroke: '#000', 'stroke-width': 1.5, fill: 'none' },
    range: { class: 'out-of-range', fill: '#ff8c00' },
    beyond: { class: 'beyond', fill: '#555', 'data-values': beyondValues.join(' ') },
  };
  for (const [kind, attributes] of Object.entries(kMarks)) {
    if (shapes[kind].length === 0) continue;
    dots.appendChild(element('path', { ...attributes, d: shapes[kind].join(''),
                                       'data-count': shapes[kind].length }));
  }
  const beyond = beyondValues.length;
  svg.appendChild(dots);

  const legend = element('g', { class: 'legend', 'font-size': 12, fill: '#222' });
  const legendX = margin.left + plotWidth + 14;
  let legendY = margin.top + 12;
  for (const b of kBranches) {
    legend.appendChild(element('circle', { cx: legendX + 5, cy: legendY - 4, r: 4,
                                           fill: b.colour }));
    legend.appendChild(element('text', { x: legendX + 16, y: legendY }, `${b.name}: ${b.label}`));
    legendY += 20;
  }
  legend.appendChild(element('path', { d: `M${legendX + 1},${legendY - 8}l8,8m0,-8l-8,8`,
                                       stroke: '#000', 'stroke-width': 1.5 }));
  legend.appendChild(element('text', { x: legendX + 16, y: legendY }, say('plot.no-value')));
  legendY += 20;
  legend.appendChild(element('path', { d: `M${legendX + 5},${legendY - 9}l5,9h-10z`,
                                       fill: '#ff8c00' }));
  legend.appendChild(element('text', { x: legendX + 16, y: legendY }, say('plot.out-of-range')));
  if (beyond > 0) {
    legendY += 20;
    legend.appendChild(element('text', { x: legendX, y: legendY }, say('plot.beyond')));
  }
  if (plot.stride > 1) {
    legendY += 24;
    legend.appendChild(element('text', { x: legendX, y: legendY },
                               say('plot.every', plot.stride)));
  }
  svg.appendChild(legend);
  return { svg, wide };
}
