// One line a check, and the tally at the end.
let passed = 0, failed = 0;

export function check(ok, what, detail = '') {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  return ok;
}

export function tally() {
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0;
}
