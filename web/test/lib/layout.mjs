// The page's layout as a visitor meets it: every part inside the viewport
// with nothing to scroll to, no line of text cut, and every control a
// touch target of 44 x 44 px at least.
import { check } from './report.mjs';

const kParts = ['screen-box', 'screen', 'title', 'credits', 'controls', 'keys', 'status', 'modules', 'play', 'stop',
                'mute', 'volume', 'fullscreen', 'time', 'position', 'progress', 'file', 'protracker-switch', 'details'];
const kTexts = ['title', 'credits', 'keys', 'status', 'modules', 'time', 'position'];
const kTarget = 44;

export async function layoutFits(page, what) {
  const seen = await page.evaluate(({ parts, texts, target }) => {
    const shown = (e) => e && e.checkVisibility({ visibilityProperty: true });
    const boxes = {}, cut = [], small = [];
    for (const id of parts) {
      const e = document.getElementById(id);
      if (!shown(e) || (id === 'position' && !e.textContent)) continue;
      const r = e.getBoundingClientRect();
      boxes[id] = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    }
    for (const id of texts) {
      const e = document.getElementById(id);
      if (shown(e) && (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1))
        cut.push(`${id} (${e.scrollWidth} x ${e.scrollHeight} in ${e.clientWidth} x ${e.clientHeight})`);
    }
    // A control inside a label is touched through the label too.
    const big = (r) => r.width >= target && r.height >= target;
    for (const e of document.querySelectorAll('button, input, summary')) {
      const r = e.getBoundingClientRect(), label = e.closest('label');
      if (shown(e) && !big(r) && !(label && big(label.getBoundingClientRect())))
        small.push(`${e.id || e.tagName.toLowerCase()} ${Math.round(r.width)} x ${Math.round(r.height)}`);
    }
    return { boxes, cut, small, width: innerWidth, height: innerHeight,
             scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight };
  }, { parts: kParts, texts: kTexts, target: kTarget });
  const outside = Object.entries(seen.boxes)
    .filter(([, r]) => r.left < 0 || r.top < 0 || r.right > seen.width + 0.5 || r.bottom > seen.height + 0.5 ||
                       r.right - r.left < 1 || r.bottom - r.top < 1)
    .map(([id, r]) => `${id} at ${Math.round(r.left)},${Math.round(r.top)} to ${Math.round(r.right)},${Math.round(r.bottom)}`);
  const scrolls = seen.scrollWidth > seen.width || seen.scrollHeight > seen.height;
  check(outside.length === 0 && !scrolls, `every part of the page fits ${what} without scrolling`,
        outside.join('; ') + (scrolls ? ` page ${seen.scrollWidth} x ${seen.scrollHeight}` : ''));
  check(seen.cut.length === 0, `no line is cut on ${what}`, seen.cut.join('; '));
  check(seen.small.length === 0, `every control on ${what} is at least ${kTarget} x ${kTarget} px`, seen.small.join('; '));
}
