// Slows password guessing: after too many wrong passwords for one device code within a window,
// every attempt for that code is refused until the window has passed.

export class AttemptLimiter {
  constructor({ maxFailures = 10, windowMs = 60_000 } = {}) {
    this.maxFailures = maxFailures;
    this.windowMs = windowMs;
    this.failures = new Map();
  }

  #recent(key, now) {
    const times = (this.failures.get(key) ?? []).filter((time) => now - time < this.windowMs);
    if (times.length === 0) this.failures.delete(key);
    else this.failures.set(key, times);
    return times;
  }

  blocked(key, now = Date.now()) {
    return this.#recent(key, now).length >= this.maxFailures;
  }

  fail(key, now = Date.now()) {
    this.failures.set(key, [...this.#recent(key, now), now]);
  }

  succeed(key) {
    this.failures.delete(key);
  }
}
