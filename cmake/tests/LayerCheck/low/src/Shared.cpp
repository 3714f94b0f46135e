// A source of the low folder, for the case of a target that compiles it by path.
