"""The field-container base generator: reader (reader.py) and emitter (emit.py) of the
files generated from a description OSG<X>.fcd; the C++ is in templates/ (blocks.py)."""
