// A list that keeps only its newest entries, for the admin view (newest first).
export class RecentList {
  constructor(limit) {
    this.limit = limit;
    this.items = [];
    this.total = 0;
  }

  add(item) {
    this.total += 1;
    this.items.push(item);
    if (this.items.length > this.limit) this.items.shift();
  }

  toJSON() {
    return { total: this.total, recent: [...this.items].reverse() };
  }
}
