// Reads [[title, author, body], ...] from the file named first and writes, for
// each field, the readings of pinyin-pro and of pinyin, one per code point
// ("" where a library gives none), to the file named second. Run with
// NODE_PATH pointing at the node_modules the set-up fills.
'use strict';
const fs = require('fs');
const { pinyin: pinyinPro } = require('pinyin-pro');
const pinyinModule = require('pinyin');
const pinyin = pinyinModule.default || pinyinModule.pinyin || pinyinModule;

const han = /\p{Script=Han}+/gu;

// pinyin-pro: the whole field at once, with its default options (tone marks,
// tone changes of 一 and 不); an array with one entry per code point, the
// character itself where it has no reading.
function byPinyinPro(text) {
  const points = [...text];
  const readings = pinyinPro(text, { type: 'array' });
  if (readings.length !== points.length) return points.map(() => '?');
  return readings.map((r, i) => (r === points[i] ? '' : r));
}

// pinyin: each run of Han characters with its own segmenter and phrase
// dictionary (segmentit, bundled; its default reads character by character).
// It joins characters it cannot read with their neighbours, so a run whose
// result does not line up is marked "?" throughout.
function byPinyin(text) {
  const points = [...text];
  const out = points.map(() => '');
  const starts = new Map();
  let unit = 0;
  points.forEach((c, i) => { starts.set(unit, i); unit += c.length; });
  for (const match of text.matchAll(han)) {
    const first = starts.get(match.index);
    const run = [...match[0]];
    const readings = pinyin(match[0], { segment: 'segmentit' }).map((r) => r[0]);
    for (let i = 0; i < run.length; i++)
      out[first + i] = readings.length === run.length ? (readings[i] === run[i] ? '' : readings[i]) : '?';
  }
  return out;
}

const poems = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const result = poems.map((fields) => fields.map((text) => ({ pro: byPinyinPro(text), pinyin: byPinyin(text) })));
fs.writeFileSync(process.argv[3], JSON.stringify(result));
