// Keeps a folder library valid while it has no source of its own.
