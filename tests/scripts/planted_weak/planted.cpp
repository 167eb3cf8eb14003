// A weak definition the seam check must refuse.
[[gnu::weak]] int planted_weak_definition() { return 0; }
