// The emulator tests' small runner: tests by name, checks that fail with a message, each test's
// outcome on a line of its own and a closing "N passed, M failed"; the exit status says the same.
const tests = [];

export class Failure extends Error {}

export function test(name, body) { tests.push({ name, body }); }

export function check(condition, message) { if (!condition) throw new Failure(message); }

// Runs the tests in order, then prints the lines `figures` gives, the count, and exits.
export function runTests(figures = () => []) {
  let passed = 0;
  let failed = 0;
  for (const { name, body } of tests) {
    try {
      body();
      passed++;
      console.log(`ok: ${name}`);
    } catch (error) {
      failed++;
      console.log(`FAILED: ${name}: ${error instanceof Failure ? error.message : error.stack}`);
    }
  }
  for (const line of figures()) console.log(line);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}
