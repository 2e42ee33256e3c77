// Filled in by the registry implementation.
