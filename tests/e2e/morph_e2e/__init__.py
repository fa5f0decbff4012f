"""End-to-end harness: the real morphdesk on a private desktop, driven over the accessibility bus.
See tests/e2e/README.md."""
