// The plot of the table page: z against betta or c as plain SVG, the points coloured by branch,
// marks on the horizontal axis where z does not exist or is out of range, axes with ticks and
// labels, and a legend.
function zvaluePlot(rows, axis) {
  'use strict';
  const kSvg = 'http://www.w3.org/2000/svg';
  const kWidth = 760;
  const kHeight = 380;
  const margin = { left: 64, right: 150, top: 16, bottom: 44 };
  // More points than this are thinned out evenly.
  const kMostPoints = 8000;
  const kBranches = [
    { name: 'equal', label: 'betta = c', colour: '#1f77b4' },
    { name: 'greater', label: 'betta > c', colour: '#d62728' },
    { name: 'smaller', label: 'betta < c', colour: '#2ca02c' },
  ];
  const kNoValue = 'Не существует';
  const kOutOfRange = 'Вне диапазона';

  function element(name, attributes, text) {
    const node = document.createElementNS(kSvg, name);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
    if (text !== undefined) node.textContent = text;
    return node;
  }

  // About count round steps from low to high: 1, 2 or 5 times a power of ten.
  function ticks(low, high, count) {
    if (low === high) return [low];
    const rough = (high - low) / count;
    const power = 10 ** Math.floor(Math.log10(rough));
    const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= rough);
    const values = [];
    for (let v = Math.ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
      values.push(Math.abs(v) < step * 1e-9 ? 0 : v);
    }
    return values;
  }

  function label(value) {
    const magnitude = Math.abs(value);
    if (magnitude !== 0 && (magnitude >= 1e6 || magnitude < 1e-3)) return value.toExponential(1);
    return String(Number(value.toPrecision(6)));
  }

  const column = axis === 'c' ? 1 : 0;
  const points = [];
  const marks = [];
  for (let i = 1; i < rows.length; ++i) {
    const row = rows[i];
    if (row[2] === 'invalid') continue;
    const x = Number(row[column]);
    if (!Number.isFinite(x)) continue;
    if (row[4] === kNoValue || row[4] === kOutOfRange) {
      marks.push({ x, kind: row[4] === kNoValue ? 'none' : 'range' });
    } else {
      const z = Number(row[4]);
      if (Number.isFinite(z)) points.push({ x, z, branch: row[2] });
    }
  }
  const all = points.length + marks.length;
  const stride = Math.max(1, Math.ceil(all / kMostPoints));

  const svg = element('svg', {
    viewBox: `0 0 ${kWidth} ${kHeight}`, width: kWidth, height: kHeight, role: 'img',
    'aria-label': `График z от ${axis}`, class: 'plot',
  });
  if (all === 0) {
    svg.appendChild(element('text', { x: kWidth / 2, y: kHeight / 2, 'text-anchor': 'middle' },
                            'Нет значений для графика'));
    return svg;
  }
  // Loops, not Math.min(...values), which fails on long arrays.
  const low = (values) => values.reduce((a, b) => (b < a ? b : a), Infinity);
  const high = (values) => values.reduce((a, b) => (b > a ? b : a), -Infinity);
  const xs = points.map((p) => p.x).concat(marks.map((m) => m.x));
  let [xLow, xHigh] = [low(xs), high(xs)];
  let zLow = points.length ? low(points.map((p) => p.z)) : -1;
  let zHigh = points.length ? high(points.map((p) => p.z)) : 1;
  if (xLow === xHigh) [xLow, xHigh] = [xLow - 1, xHigh + 1];
  if (zLow === zHigh) [zLow, zHigh] = [zLow - 1, zHigh + 1];
  zLow = Math.min(zLow, 0);
  zHigh = Math.max(zHigh, 0);
  const plotWidth = kWidth - margin.left - margin.right;
  const plotHeight = kHeight - margin.top - margin.bottom;
  const sx = (x) => margin.left + ((x - xLow) / (xHigh - xLow)) * plotWidth;
  const sz = (z) => margin.top + (1 - (z - zLow) / (zHigh - zLow)) * plotHeight;
  const zeroRow = sz(0);

  const frame = element('g', { class: 'axes', stroke: '#555', fill: 'none' });
  frame.appendChild(element('rect', { x: margin.left, y: margin.top, width: plotWidth,
                                      height: plotHeight }));
  frame.appendChild(element('line', { x1: margin.left, x2: margin.left + plotWidth, y1: zeroRow,
                                      y2: zeroRow, 'stroke-dasharray': '3 3' }));
  svg.appendChild(frame);
  const labels = element('g', { class: 'labels', 'font-size': 12, fill: '#222' });
  for (const t of ticks(xLow, xHigh, 8)) {
    const x = sx(t);
    frame.appendChild(element('line', { x1: x, x2: x, y1: margin.top + plotHeight,
                                        y2: margin.top + plotHeight + 5 }));
    labels.appendChild(element('text', { x, y: margin.top + plotHeight + 18,
                                         'text-anchor': 'middle' }, label(t)));
  }
  for (const t of ticks(zLow, zHigh, 6)) {
    const y = sz(t);
    frame.appendChild(element('line', { x1: margin.left - 5, x2: margin.left, y1: y, y2: y }));
    labels.appendChild(element('text', { x: margin.left - 8, y: y + 4, 'text-anchor': 'end' },
                               label(t)));
  }
  labels.appendChild(element('text', { x: margin.left + plotWidth / 2, y: kHeight - 6,
                                       'text-anchor': 'middle', 'font-style': 'italic' }, axis));
  labels.appendChild(element('text', { x: 14, y: margin.top + plotHeight / 2,
                                       'text-anchor': 'middle', 'font-style': 'italic',
                                       transform: `rotate(-90 14 ${margin.top + plotHeight / 2})` },
                             'z'));
  svg.appendChild(labels);

  const dots = element('g', { class: 'points' });
  const colourOf = Object.fromEntries(kBranches.map((b) => [b.name, b.colour]));
  points.forEach((p, i) => {
    if (i % stride !== 0) return;
    dots.appendChild(element('circle', { cx: sx(p.x), cy: sz(p.z), r: 2.5,
                                         fill: colourOf[p.branch] || '#000',
                                         'data-branch': p.branch }));
  });
  // Where z has no value: a cross on the zero line; out of range: a triangle on it.
  marks.forEach((m, i) => {
    if (i % stride !== 0) return;
    const x = sx(m.x);
    if (m.kind === 'none') {
      dots.appendChild(element('path', { d: `M${x - 4},${zeroRow - 4}l8,8m0,-8l-8,8`,
                                         stroke: '#000', 'stroke-width': 1.5, class: 'no-value' }));
    } else {
      dots.appendChild(element('path', { d: `M${x},${zeroRow - 5}l5,9h-10z`, fill: '#ff8c00',
                                         class: 'out-of-range' }));
    }
  });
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
  legend.appendChild(element('text', { x: legendX + 16, y: legendY }, 'нет значения'));
  legendY += 20;
  legend.appendChild(element('path', { d: `M${legendX + 5},${legendY - 9}l5,9h-10z`,
                                       fill: '#ff8c00' }));
  legend.appendChild(element('text', { x: legendX + 16, y: legendY }, 'вне диапазона'));
  if (stride > 1) {
    legendY += 24;
    legend.appendChild(element('text', { x: legendX, y: legendY }, `каждая ${stride}-я точка`));
  }
  svg.appendChild(legend);
  return svg;
}
