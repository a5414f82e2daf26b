// Anchor for the precompiled header that the widget tests reuse.
