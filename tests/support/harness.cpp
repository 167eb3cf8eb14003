// Test harness support (fake clock, exit hook, temporary folders) lands here.
